// One ZIP reader for every archive-based format (EPUB, comics, DOCX, HTMLZ): the entry list is read once,
// and an entry is inflated only when asked for. Only stored and deflated entries are read, and an archive
// whose entries claim more than the caps below is refused before anything is inflated, so a ZIP bomb
// fails with a clear message instead of exhausting memory. fflate does the reading.
import { unzipSync, type UnzipFileInfo, type Unzipped } from "fflate";
import { decodeUtf8 } from "./text";

export const ARCHIVE_LIMITS = {
  /** Entries in one archive. */
  entries: 20_000,
  /** Sum of the entries' inflated sizes, bytes. */
  inflatedBytes: 1024 * 1024 * 1024,
} as const;

export class ArchiveError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ArchiveError";
  }
}

export const archiveTooLarge = (): string =>
  `压缩包展开后超过 ${ARCHIVE_LIMITS.inflatedBytes / 1048576} MB 或多于 ${ARCHIVE_LIMITS.entries} 个文件，可能已损坏或是恶意构造的文件，已停止读取。`;
export const archiveCompression = (name: string, method: number): string =>
  `压缩包里的「${name}」用了不支持的压缩方式（${method}），只能读取未压缩或 Deflate 压缩的文件。`;

/** fflate's reader, replaceable in tests: reads the entries the filter accepts. */
export type ZipReader = (bytes: Uint8Array, filter: (file: UnzipFileInfo) => boolean) => Unzipped;
const fflateReader: ZipReader = (bytes, filter) => unzipSync(bytes, { filter });

export interface ArchiveEntry {
  name: string;
  /** Inflated size as the archive states it. */
  size: number;
}

export interface Archive {
  /** Entry names in archive order ("/"-separated, as stored; folders end with "/"). */
  readonly names: readonly string[];
  has(name: string): boolean;
  /** Inflated size of an entry, or -1 when there is none of that name. */
  size(name: string): number;
  /** An entry's bytes, or null when there is none of that name. */
  bytes(name: string): Uint8Array | null;
  /** An entry as UTF-8 text ("" when absent; bad sequences become U+FFFD). */
  text(name: string): string;
  /** An entry as a Blob of the given type, or null when absent. */
  blob(name: string, type?: string): Blob | null;
}

function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** Reads an archive's entry list; throws `ArchiveError` for an unreadable archive or one over the caps. */
export function openArchive(bytes: Uint8Array, read: ZipReader = fflateReader): Archive {
  const entries = new Map<string, ArchiveEntry>();
  let total = 0;
  try {
    read(bytes, (f) => {
      if (entries.size >= ARCHIVE_LIMITS.entries) throw new ArchiveError(archiveTooLarge());
      if (f.compression !== 0 && f.compression !== 8) throw new ArchiveError(archiveCompression(f.name, f.compression));
      total += f.originalSize;
      if (total > ARCHIVE_LIMITS.inflatedBytes) throw new ArchiveError(archiveTooLarge());
      entries.set(f.name, { name: f.name, size: f.originalSize });
      return false;
    });
  } catch (err) {
    throw err instanceof ArchiveError ? err : new ArchiveError(errorText(err));
  }
  const bytesOf = (name: string): Uint8Array | null => {
    if (!entries.has(name)) return null;
    try {
      return read(bytes, (f) => f.name === name)[name] ?? null;
    } catch (err) {
      throw new ArchiveError(errorText(err));
    }
  };
  return {
    names: [...entries.keys()],
    has: (name) => entries.has(name),
    size: (name) => entries.get(name)?.size ?? -1,
    bytes: bytesOf,
    text: (name) => decodeUtf8(bytesOf(name)),
    blob: (name, type = "") => {
      const b = bytesOf(name);
      return b ? new Blob([b as Uint8Array<ArrayBuffer>], { type }) : null;
    },
  };
}

/** Every entry's bytes by name, in archive order (the whole archive inflated, within the same caps). */
export function unzip(bytes: Uint8Array, read: ZipReader = fflateReader): Map<string, Uint8Array> {
  const archive = openArchive(bytes, read);
  let all: Unzipped;
  try {
    all = read(bytes, () => true);
  } catch (err) {
    throw new ArchiveError(errorText(err));
  }
  return new Map(archive.names.map((n) => [n, all[n]] as const));
}
