// The single-book package: one book's metadata, progress, bookmarks and marks, and optionally its file, in
// a ZIP that another library imports. Reading checks everything before the import writes anything.
import { strToU8, zipSync } from "fflate";
import { ArchiveError, archiveTooLarge, openArchive } from "../../formats/zip";
import { findFormat, formatFromHead, formatFromName } from "../../formats/registry";
import { bookRef, type Bookmark, type BookMeta, type Mark, type ProgressRecord } from "../../store/records";
import { MAX_IMPORT_BYTES } from "../import/limits";
import { PACKAGE_APP, PACKAGE_APP_VERSION, PACKAGE_FORMAT, PackageError, parseManifest, type BookPackageManifest } from "./manifest";
import { cleanPackageName, packageBookFileName, packageFileName, pageCountFromName } from "./names";

export const MANIFEST_ENTRY = "manifest.json";
export const BOOK_FILE_DIR = "book_file/";
/** Above this size the export dialog asks before it packs the book file. */
export const PACKAGE_CONFIRM_BYTES = 100 * 1024 * 1024;
/** The manifest is inflated only up to this size. */
export const MANIFEST_MAX_BYTES = 64 * 1024 * 1024;

export const MSG_BOOK_MISSING = "书籍不存在";
export const MSG_READING_FILE = (title: string) => "正在读取《" + title + "》的书籍文件…";
export const MSG_PACKING = "正在打包…";
export const MSG_DEGRADED = "未能读取书籍文件本体（可能已被移动或删除），本次仅导出标注与进度：";
export const MSG_PACKED_FILE_TOO_LARGE = "导出包里的书籍文件超过 200 MB，无法导入。";
export const MSG_MANIFEST_TOO_LARGE = "导出包内的 manifest.json 过大，可能已损坏。";

/** A read and checked package: the manifest, and the book file's entry and bytes when it holds one. */
export interface BookPackage {
  manifest: BookPackageManifest;
  entryName: string | null;
  bytes: Uint8Array | null;
}

export interface ExportedBookPackage {
  bytes: Uint8Array;
  fileName: string;
  manifest: BookPackageManifest;
  includedBookFile: boolean;
  degradedReason?: string;
}

/** What the package needs of the repository (the page's `repo` has all of it). */
export interface PackageRepo {
  listBooks(): BookMeta[];
  getProgress(bookId: string): ProgressRecord | undefined;
  listBookmarks(bookId: string): Bookmark[];
  listBookmarksAll(): Bookmark[];
  setBookmarks(list: Bookmark[]): void;
  listMarks(bookId: string): Mark[];
  listMarksAll(): Mark[];
  addMark(mark: Mark): void;
  upsertBook(book: BookMeta): unknown;
  setProgress(record: ProgressRecord): void;
}

export interface PackageDeps {
  repo: PackageRepo;
  /** Reads a book's bytes by its reference (the file store's `read`). */
  readFile(ref: string): Promise<Blob>;
  putBookFile(id: string, blob: Blob): Promise<void>;
  makeBookId(name: string, size: number, salt: number): string;
  formatSize(bytes: number): string;
  now?(): number;
}

/** The text of a failure: an Error's message, or the host's command error record's `message`. */
function failureText(err: unknown): string {
  if (err instanceof Error) return err.message;
  const message = (err as { message?: unknown } | null)?.message;
  return typeof message === "string" ? message : String(err);
}

interface Keyed {
  id: string;
  bookId: string;
  createdAt: number;
  updatedAt?: number;
  syncVersion?: number;
}

const changedAt = (r: Keyed) => r.updatedAt ?? r.createdAt;

/**
 * Settles the ids of a package's records against the stored ones. A record whose id another book holds gets
 * an id of its own, derived from the book so that importing the same package again finds it; a record whose
 * id this book already holds replaces it unless the stored one changed later. Returns the records to write,
 * with `syncVersion` dropped so the repository counts them as new or as edits.
 */
export function settleIds<T extends Keyed>(incoming: T[], stored: readonly T[], bookId: string): T[] {
  const byId = new Map(stored.map((r) => [r.id, r] as const));
  const out = new Map<string, T>();
  for (const original of incoming) {
    let id = original.id;
    for (let n = 2; byId.get(id) && byId.get(id)!.bookId !== bookId; n++) {
      id = n === 2 ? `${original.id}~${bookId}` : `${original.id}~${bookId}~${n}`;
    }
    const held = byId.get(id);
    const record = { ...original, id, bookId };
    delete record.syncVersion;
    if (held && changedAt(held) > changedAt(record)) continue;
    byId.set(id, record);
    out.set(id, record);
  }
  return [...out.values()];
}

export function createBookPackages(deps: PackageDeps) {
  const now = deps.now ?? Date.now;
  const { repo } = deps;

  async function exportBookPackage(
    bookId: string,
    options: { includeBookFile?: boolean } = {},
    onStatus?: (text: string) => void,
  ): Promise<ExportedBookPackage> {
    const book = repo.listBooks().find((b) => b.id === bookId);
    if (!book) throw new Error(MSG_BOOK_MISSING);
    const progress = repo.getProgress(bookId);
    const manifest: BookPackageManifest = {
      app: PACKAGE_APP,
      format: PACKAGE_FORMAT,
      exportedAt: now(),
      appVersion: PACKAGE_APP_VERSION,
      book: { id: book.id, title: book.title, author: book.author, format: book.format, size: book.size },
      hasBookFile: false,
      bookFileName: "",
      data: { progress: progress ? [progress] : [], bookmarks: repo.listBookmarks(bookId), marks: repo.listMarks(bookId) },
    };
    const entries: Record<string, Uint8Array> = {};
    let degradedReason: string | undefined;
    if (options.includeBookFile ?? true) {
      onStatus?.(MSG_READING_FILE(book.title));
      try {
        const blob = await deps.readFile(bookRef(book));
        const entry = BOOK_FILE_DIR + cleanPackageName(packageBookFileName(book));
        entries[entry] = new Uint8Array(await blob.arrayBuffer());
        manifest.hasBookFile = true;
        manifest.bookFileName = entry;
      } catch (err) {
        degradedReason = MSG_DEGRADED + failureText(err);
      }
    }
    entries[MANIFEST_ENTRY] = strToU8(JSON.stringify(manifest, null, 2));
    onStatus?.(MSG_PACKING);
    const bytes = zipSync(entries, { level: 6 });
    return {
      bytes,
      fileName: packageFileName(book.title),
      manifest,
      includedBookFile: manifest.hasBookFile,
      ...(degradedReason !== undefined ? { degradedReason } : {}),
    };
  }

  /**
   * The package in the bytes, checked; null when they are no ZIP archive or hold no "manifest.json" at the
   * root. Throws with a message for an unreadable or invalid manifest and for an archive over the size caps.
   */
  function readBookPackage(bytes: Uint8Array): BookPackage | null {
    let archive;
    try {
      archive = openArchive(bytes);
    } catch (err) {
      if (err instanceof ArchiveError && err.message === archiveTooLarge()) throw err;
      return null;
    }
    if (!archive.has(MANIFEST_ENTRY)) return null;
    if (archive.size(MANIFEST_ENTRY) > MANIFEST_MAX_BYTES) throw new PackageError(MSG_MANIFEST_TOO_LARGE);
    let text: string;
    try {
      text = new TextDecoder("utf-8", { fatal: true }).decode(archive.bytes(MANIFEST_ENTRY)!);
    } catch {
      text = "";
    }
    const manifest = parseManifest(text);
    const entryName = archive.names.find((n) => n.startsWith(BOOK_FILE_DIR) && !n.endsWith("/")) ?? null;
    if (entryName !== null && archive.size(entryName) > MAX_IMPORT_BYTES) throw new PackageError(MSG_PACKED_FILE_TOO_LARGE);
    let fileBytes: Uint8Array | null = null;
    try {
      fileBytes = entryName === null ? null : archive.bytes(entryName);
    } catch (err) {
      throw new PackageError(failureText(err));
    }
    return { manifest, entryName, bytes: fileBytes };
  }

  /** The format of the imported book: the manifest's when it is one this library knows. */
  function packageFormat(pkg: BookPackage): BookMeta["format"] {
    const stated = pkg.manifest.book.format;
    if (stated && findFormat(stated)) return stated;
    if (pkg.entryName) {
      const byName = formatFromName(pkg.entryName);
      if (byName) return byName;
    }
    if (pkg.bytes) return formatFromHead(pkg.bytes.subarray(0, 1024)) ?? "txt";
    return "txt";
  }

  /** A stored book keeps what the package does not carry: its file link, cover, page count and times. */
  function merged(fresh: BookMeta, stored: BookMeta | undefined): BookMeta {
    if (!stored) return fresh;
    return {
      ...stored,
      title: fresh.title || stored.title,
      author: fresh.author || stored.author,
      // a package without its file leaves the stored book's file, and so its format, as they are
      format: fresh.sourceRef ? fresh.format : stored.format,
      size: fresh.sourceRef ? fresh.size : stored.size || fresh.size,
      pageCount: stored.pageCount || fresh.pageCount,
      sourceRef: fresh.sourceRef || stored.sourceRef,
    };
  }

  /** Writes the package's book, progress, bookmarks and marks; resolves to the id of the book written. */
  async function importBookPackage(pkg: BookPackage): Promise<string> {
    const { manifest } = pkg;
    const format = packageFormat(pkg);
    const t = now();
    let book: BookMeta;
    if (pkg.entryName !== null && pkg.bytes) {
      const seg = pkg.entryName.split("/").pop() ?? "";
      const name = seg ? cleanPackageName(seg) : "book." + format;
      const id = "bk_" + deps.makeBookId(name, pkg.bytes.length, 0);
      // the file first: a failure here leaves the library as it was
      await deps.putBookFile(id, new Blob([pkg.bytes as Uint8Array<ArrayBuffer>]));
      book = { id, title: manifest.book.title, author: manifest.book.author, format, size: pkg.bytes.length, pageCount: pageCountFromName(name), cover: null, addedAt: t, lastReadAt: null, sourceRef: id };
    } else {
      const id = manifest.book.id;
      book = { id, title: manifest.book.title, author: manifest.book.author, format, size: manifest.book.size, pageCount: 0, cover: null, addedAt: t, lastReadAt: null, sourceRef: "" };
    }
    const id = book.id;
    repo.upsertBook(merged(book, repo.listBooks().find((b) => b.id === id)));
    for (const p of manifest.data.progress) repo.setProgress({ ...p, bookId: id });
    for (const m of settleIds(manifest.data.marks, repo.listMarksAll(), id)) repo.addMark(m);
    const storedBookmarks = repo.listBookmarksAll();
    const bookmarks = settleIds(manifest.data.bookmarks, storedBookmarks, id);
    if (bookmarks.length > 0) {
      const replaced = new Map(bookmarks.map((b) => [b.id, b] as const));
      const kept = storedBookmarks.map((b) => replaced.get(b.id) ?? b);
      const added = bookmarks.filter((b) => !storedBookmarks.some((s) => s.id === b.id));
      repo.setBookmarks([...kept, ...added]);
    }
    return id;
  }

  function packageSizeCheck(bookId: string): { needConfirm: boolean; sizeText: string } {
    const size = repo.listBooks().find((b) => b.id === bookId)?.size ?? 0;
    return { needConfirm: Number.isFinite(size) && size > PACKAGE_CONFIRM_BYTES, sizeText: deps.formatSize(size) };
  }

  return { exportBookPackage, readBookPackage, importBookPackage, packageSizeCheck };
}

export type BookPackages = ReturnType<typeof createBookPackages>;
