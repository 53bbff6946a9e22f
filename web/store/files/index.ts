export { putBookFile, getBookFile, deleteBookFile, warmBookFiles } from "./bookFiles";
export { makeBookId, fingerprintSalt } from "./bookId";
export { isFilesystemPath } from "./paths";
export { getFileStore, WebFileStore, DesktopFileStore, isDesktopRuntime } from "./fileStore";
export type { FileStore, Invoke, StoredBookBytes } from "./fileStore";
