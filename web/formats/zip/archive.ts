// One ZIP reader for every archive-based format (EPUB, comics, DOCX, HTMLZ): the central directory is read
// once, and an entry is inflated only when asked for (fflate inflates). Only stored and deflated entries are
// read, and an archive whose entries claim more than the caps below is refused before anything is
// inflated, so a ZIP bomb fails with a clear message instead of exhausting memory.
import { inflateSync } from "fflate";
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

/** One entry of the central directory: where its data lies and how it is stored. */
export interface DirectoryEntry {
  name: string;
  /** 0 stored, 8 deflated; anything else is refused. */
  compression: number;
  /** Compressed and inflated sizes as the directory states them. */
  size: number;
  originalSize: number;
  /** Offset of the entry's data (past its local header). */
  dataStart: number;
}

/** Lists an archive's entries, calling `accept` for each as it is read (it throws to stop); replaceable in tests. */
export type DirectoryReader = (bytes: Uint8Array, accept: (entry: DirectoryEntry) => void) => void;

const NOT_A_ZIP = "不是有效的 ZIP 压缩包（找不到文件目录）。";
const BROKEN_ENTRY = (name: string) => `压缩包里的「${name}」记录损坏，无法读取。`;
const utf8Strict = new TextDecoder("utf-8", { fatal: true });
const latin1 = new TextDecoder("latin1");

/** Entry names: UTF-8 when flagged or when they read as UTF-8, else byte by byte. */
function entryName(raw: Uint8Array, utf8Flag: boolean): string {
  if (utf8Flag) return decodeUtf8(raw);
  try {
    return utf8Strict.decode(raw);
  } catch {
    return latin1.decode(raw);
  }
}

/** Reads the central directory (ZIP64 included). */
export const readDirectory: DirectoryReader = (bytes, accept) => {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (at: number) => view.getUint16(at, true);
  const u32 = (at: number) => view.getUint32(at, true);
  const u64 = (at: number) => Number(view.getBigUint64(at, true));
  let end = bytes.length - 22;
  while (end >= 0 && u32(end) !== 0x06054b50) {
    if (bytes.length - end > 65557) end = -1;
    else end--;
  }
  if (end < 0) throw new ArchiveError(NOT_A_ZIP);
  let count = u16(end + 10);
  let at = u32(end + 16);
  if (end >= 20 && u32(end - 20) === 0x07064b50) {
    const z = u64(end - 12);
    if (z + 56 <= bytes.length && u32(z) === 0x06064b50) {
      count = u64(z + 32);
      at = u64(z + 48);
    }
  }
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.length || u32(at) !== 0x02014b50) throw new ArchiveError(NOT_A_ZIP);
    const nameLength = u16(at + 28);
    const extraLength = u16(at + 30);
    const name = entryName(bytes.subarray(at + 46, at + 46 + nameLength), (u16(at + 8) & 0x800) !== 0);
    let size = u32(at + 20);
    let originalSize = u32(at + 24);
    let local = u32(at + 42);
    // ZIP64: the sizes and offset that do not fit 32 bits are in the extra field 0x0001, in this order
    for (let x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength; ) {
      const id = u16(x);
      const len = u16(x + 2);
      if (id === 1) {
        let f = x + 4;
        if (originalSize === 0xffffffff) (originalSize = u64(f)), (f += 8);
        if (size === 0xffffffff) (size = u64(f)), (f += 8);
        if (local === 0xffffffff) local = u64(f);
      }
      x += 4 + len;
    }
    if (local + 30 > bytes.length || u32(local) !== 0x04034b50) throw new ArchiveError(BROKEN_ENTRY(name));
    const dataStart = local + 30 + u16(local + 26) + u16(local + 28);
    const compression = u16(at + 10);
    if (dataStart + size > bytes.length || (compression === 8 && originalSize > size * 1032 + 1024)) throw new ArchiveError(BROKEN_ENTRY(name));
    accept({ name, compression, size, originalSize, dataStart });
    at += 46 + nameLength + extraLength + u16(at + 32);
  }
};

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
export function openArchive(bytes: Uint8Array, list: DirectoryReader = readDirectory): Archive {
  const entries = new Map<string, DirectoryEntry>();
  let total = 0;
  try {
    list(bytes, (e) => {
      if (entries.size >= ARCHIVE_LIMITS.entries) throw new ArchiveError(archiveTooLarge());
      if (e.compression !== 0 && e.compression !== 8) throw new ArchiveError(archiveCompression(e.name, e.compression));
      total += e.originalSize;
      if (total > ARCHIVE_LIMITS.inflatedBytes) throw new ArchiveError(archiveTooLarge());
      if (!entries.has(e.name)) entries.set(e.name, e);
    });
  } catch (err) {
    throw err instanceof ArchiveError ? err : new ArchiveError(errorText(err));
  }
  const bytesOf = (name: string): Uint8Array | null => {
    const e = entries.get(name);
    if (!e) return null;
    const data = bytes.subarray(e.dataStart, e.dataStart + e.size);
    if (e.compression === 0) return data.slice();
    try {
      return inflateSync(data, { out: new Uint8Array(e.originalSize) });
    } catch (err) {
      throw new ArchiveError(errorText(err));
    }
  };
  return {
    names: [...entries.keys()],
    has: (name) => entries.has(name),
    size: (name) => entries.get(name)?.originalSize ?? -1,
    bytes: bytesOf,
    text: (name) => decodeUtf8(bytesOf(name)),
    blob: (name, type = "") => {
      const b = bytesOf(name);
      return b ? new Blob([b as Uint8Array<ArrayBuffer>], { type }) : null;
    },
  };
}

/** Every entry's bytes by name, in archive order (the whole archive inflated, within the same caps). */
export function unzip(bytes: Uint8Array, list: DirectoryReader = readDirectory): Map<string, Uint8Array> {
  const archive = openArchive(bytes, list);
  return new Map(archive.names.map((n) => [n, archive.bytes(n)!] as const));
}
