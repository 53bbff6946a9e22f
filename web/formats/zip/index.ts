// The archive reader shared by the ZIP-based formats. Import it only from a format's lazily loaded code,
// so that a session that opens no such book never loads it.
export { openArchive, unzip, ArchiveError, ARCHIVE_LIMITS, archiveTooLarge, archiveCompression, type Archive, type ArchiveEntry, type DirectoryReader, type DirectoryEntry, readDirectory } from "./archive";
export { decodeUtf8, decodeUtf8InScript, normalizePath } from "./text";
