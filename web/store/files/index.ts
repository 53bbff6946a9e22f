export { putBookFile, getBookFile, deleteBookFile } from "./bookFiles";
export { makeBookId, fingerprintSalt } from "./bookId";
export { hasPdfHeader, isZipHeader, describeFileHeader, isFilesystemPath } from "./sniff";
export { getFileStore, WebFileStore, DesktopFileStore, isDesktopRuntime } from "./fileStore";
export type { FileStore, Invoke } from "./fileStore";
