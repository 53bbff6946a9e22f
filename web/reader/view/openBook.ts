// Opening a book in the reader: read its bytes, load the document, and fill in the shelf row. A run that a
// newer one overtook stops at its next step and destroys a document it has just opened.
import type { BookBytes, BookDocument } from "../../formats";
import { bookRef, type BookMeta } from "../../store/records";
import { scanFlagKey } from "../../ocr";

export const MISSING_FILE = "书架里找不到这本书的文件本体（浏览器可能清理过本地存储）。请用下方按钮重新导入。";

/** On the desktop a book is read from where it lies: name that place, not the browser's storage. */
export const missingFileAt = (path: string) => `找不到这本书的文件：${path}（可能已被移动、改名或删除）。请用下方按钮重新导入。`;

function missingFileText(deps: Pick<OpenDeps, "isDesktop" | "isFilesystemPath">, ref: string): string {
  return deps.isDesktop() && deps.isFilesystemPath(ref) ? missingFileAt(ref) : MISSING_FILE;
}

export interface OpenDeps {
  /**
   * The book's bytes for its format: a Blob, the host's ArrayBuffer passed through without a copy, or (for a
   * format that opens from its file's first bytes) the host's file read in stretches.
   */
  read(ref: string, format: string): Promise<BookBytes>;
  /** Starts the format's engine (pdf.js and its worker) so that it loads while the bytes are read. */
  warm?(format: string): void;
  openDocument(format: string, bytes: BookBytes, encoding: string | undefined, basePath: string | undefined): Promise<BookDocument>;
  isDesktop(): boolean;
  isFilesystemPath(ref: string): boolean;
  logRenderFailure(format: string, page: number, message: string): void;
  storage: Pick<Storage, "getItem" | "setItem"> | null;
  listBooks(): BookMeta[];
  saveBooks(list: BookMeta[]): void;
}

export type OpenOutcome =
  | { kind: "ready"; doc: BookDocument; scanned: boolean }
  | { kind: "error"; message: string }
  | { kind: "stale" };

export { scanFlagKey };

function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** The scan flag: a stored value wins; with none stored, a document that says it is scanned stores "1". */
export function scannedState(deps: Pick<OpenDeps, "storage">, bookId: string, doc: BookDocument): boolean {
  let stored: string | null = null;
  try {
    stored = deps.storage?.getItem(scanFlagKey(bookId)) ?? null;
  } catch {
    stored = null;
  }
  if (stored !== null) return stored === "1";
  if (!doc.isScanned) return false;
  try {
    deps.storage?.setItem(scanFlagKey(bookId), "1");
  } catch {
    // the flag lives in memory for this opening
  }
  return true;
}

/**
 * The shelf row after opening: the document's page count (a flow document has none yet, and a known count is
 * never replaced by 0), its non-empty title and author, and the reference the bytes came from — the book's own
 * reference when it was handed an OCR'd copy.
 */
export function fillBookRow(deps: Pick<OpenDeps, "listBooks" | "saveBooks">, book: BookMeta, doc: BookDocument, ref: string): void {
  const list = deps.listBooks();
  const at = list.findIndex((b) => b.id === book.id);
  if (at < 0) return;
  // a changed copy: the listed record may be the very object the open reader holds as its book, and a
  // title changed under it would open the document a second time
  const row = { ...list[at] };
  list[at] = row;
  if (doc.pageCount > 0 || !(row.pageCount > 0)) row.pageCount = doc.pageCount;
  if (doc.meta.title) row.title = doc.meta.title;
  if (doc.meta.author) row.author = doc.meta.author;
  row.sourceRef = book.originRef ?? ref;
  deps.saveBooks(list);
}

export async function openReaderBook(book: BookMeta, deps: OpenDeps, isCurrent: () => boolean): Promise<OpenOutcome> {
  const ref = bookRef(book);
  let bytes: BookBytes;
  deps.warm?.(book.format);
  try {
    bytes = await deps.read(ref, book.format);
  } catch {
    return isCurrent() ? { kind: "error", message: missingFileText(deps, ref) } : { kind: "stale" };
  }
  if (!isCurrent()) return { kind: "stale" };
  let doc: BookDocument | null = null;
  try {
    const basePath = deps.isDesktop() && deps.isFilesystemPath(book.sourceRef) ? book.sourceRef : undefined;
    doc = await deps.openDocument(book.format, bytes, book.encoding, basePath);
    if (!isCurrent()) {
      doc.destroy();
      return { kind: "stale" };
    }
    if (!doc.meta.title) doc.meta.title = book.title;
    const scanned = scannedState(deps, book.id, doc);
    fillBookRow(deps, book, doc, ref);
    return { kind: "ready", doc, scanned };
  } catch (err) {
    const message = errorText(err);
    doc?.destroy();
    if (!isCurrent()) return { kind: "stale" };
    deps.logRenderFailure(book.format, 0, message.slice(0, 80));
    return { kind: "error", message };
  }
}

/**
 * A document that learns its details after opening (a PDF's title and scan state): once they are in,
 * the scan flag and the shelf row are brought up to date as at the opening. Resolves with the scan flag, or
 * null when the document has no late details or the opening was overtaken meanwhile.
 */
export async function settleReaderBook(book: BookMeta, doc: BookDocument, deps: OpenDeps, isCurrent: () => boolean): Promise<boolean | null> {
  if (!doc.settled) return null;
  await doc.settled;
  if (!isCurrent()) return null;
  if (!doc.meta.title) doc.meta.title = book.title;
  const scanned = scannedState(deps, book.id, doc);
  fillBookRow(deps, book, doc, bookRef(book));
  return scanned;
}
