// A shelf book's text or blocks without opening the reader: the one way for the tools that work on books
// other than the open one to read them. Failures become a reason or a null, never an exception.
import { PdfOpenError, type BookBlock, type BookDocument, type BookFullText } from "../../formats";
import { bookRef, type BookMeta } from "../../store/records";
import { defaultDeps, type LoaderDeps } from "./open";

export const DEFAULT_TEXT_LIMIT = 1_500_000;

export type BookTextReason = "ok" | "partial" | "encrypted" | "scanned" | "empty" | "missing";

export interface BookTextResult {
  full: BookFullText | null;
  reason: BookTextReason;
  /** The largest page count of any document loaded; 0 when none was. */
  pages: number;
}

export interface ManyTextsResult {
  loaded: { bookId: string; title: string; author: string; full: BookFullText }[];
  failed: { book: BookMeta; reason: string }[];
}

export interface BookBlocksResult {
  bookId: string;
  title: string;
  format: string;
  isScanned: boolean;
  /** Empty for a PDF. */
  blocks: BookBlock[];
}

export const NO_TEXT_REASON = "无法读取文本（文件缺失，或 PDF 是无文本层的扫描版）";

/** Text of this many characters is enough: no further candidate file is read. */
const ENOUGH_CHARS = 200;
/** A long PDF with fewer characters per page than this has a text layer on its first pages only. */
const PARTIAL_MIN_PAGES = 60;
const PARTIAL_CHARS_PER_PAGE = 15;

type Book = Pick<BookMeta, "id" | "title" | "author" | "format" | "sourceRef" | "encoding">;

/** Comic books hold pictures only: their files are not opened for text. */
const hasNoText = (book: Book) => book.format === "comic";

async function candidates(book: Book, deps: LoaderDeps): Promise<string[]> {
  const list: string[] = [];
  if (book.format === "pdf") {
    let path: string | null | undefined = null;
    try {
      path = await deps.ocrOutputPath(book.id);
    } catch {
      // no OCR output known
    }
    // "mock://" paths are the OCR client's simulated runs
    if (path && !path.startsWith("mock://") && path !== book.sourceRef) list.push(path);
  }
  // the book's own file: its source reference, or its id for a book whose bytes were stored under it
  list.push(bookRef(book));
  return list;
}

async function withDocument<T>(deps: LoaderDeps, book: Book, ref: string, use: (doc: BookDocument) => Promise<T>): Promise<T> {
  const doc = await deps.open(book.format, await deps.read(ref), book.encoding);
  try {
    return await use(doc);
  } finally {
    doc.destroy();
  }
}

export async function loadBookText(book: Book, maxChars = DEFAULT_TEXT_LIMIT, deps: LoaderDeps = defaultDeps): Promise<BookTextResult> {
  const isPdf = book.format === "pdf";
  let best: { full: BookFullText; chars: number } | null = null;
  let pages = 0;
  let scanned = false;
  let encrypted = false;
  let loadedAny = false;
  if (hasNoText(book)) return { full: null, reason: "empty", pages };
  for (const ref of await candidates(book, deps)) {
    try {
      const enough = await withDocument(deps, book, ref, async (doc) => {
        if (typeof doc.fullText !== "function") return false;
        loadedAny = true;
        pages = Math.max(pages, doc.pageCount || 0);
        if (doc.isScanned) {
          scanned = true;
          return false;
        }
        const full = await doc.fullText(maxChars);
        const text = full.text.trim();
        if (!text) {
          if (isPdf) scanned = true;
          return false;
        }
        if (!best || text.length > best.chars) best = { full: { ...full, text }, chars: text.length };
        return text.length >= ENOUGH_CHARS;
      });
      if (enough) break;
    } catch (err) {
      if (err instanceof PdfOpenError && err.kind === "encrypted") encrypted = true;
    }
  }
  return decide(isPdf, best, pages, { scanned, encrypted, loadedAny });
}

function decide(
  isPdf: boolean,
  best: { full: BookFullText; chars: number } | null,
  pages: number,
  flags: { scanned: boolean; encrypted: boolean; loadedAny: boolean },
): BookTextResult {
  if (best && best.chars >= ENOUGH_CHARS) {
    const partial = isPdf && pages >= PARTIAL_MIN_PAGES && best.chars / pages < PARTIAL_CHARS_PER_PAGE;
    return partial ? { full: null, reason: "partial", pages } : { full: best.full, reason: "ok", pages };
  }
  if (best) return { full: best.full, reason: "ok", pages };
  if (flags.encrypted) return { full: null, reason: "encrypted", pages };
  if (flags.scanned || (flags.loadedAny && isPdf)) return { full: null, reason: "scanned", pages };
  if (flags.loadedAny) return { full: null, reason: "empty", pages };
  return { full: null, reason: "missing", pages };
}

export async function loadBookFullText(book: Book, maxChars = DEFAULT_TEXT_LIMIT, deps: LoaderDeps = defaultDeps): Promise<BookFullText | null> {
  return (await loadBookText(book, maxChars, deps)).full;
}

/** One book after another; `onProgress` before each book, then (count, count, "") at the end. */
export async function loadManyFullText(
  books: readonly BookMeta[],
  onProgress?: (index: number, count: number, title: string) => void,
  maxChars = DEFAULT_TEXT_LIMIT,
  deps: LoaderDeps = defaultDeps,
): Promise<ManyTextsResult> {
  const out: ManyTextsResult = { loaded: [], failed: [] };
  for (const [i, book] of books.entries()) {
    onProgress?.(i, books.length, book.title);
    const full = await loadBookFullText(book, maxChars, deps);
    if (full) out.loaded.push({ bookId: book.id, title: book.title, author: book.author, full });
    else out.failed.push({ book, reason: NO_TEXT_REASON });
  }
  onProgress?.(books.length, books.length, "");
  return out;
}

/** The book's blocks from its own file (never the OCR'd copy); null when it cannot be read or parsed. */
export async function loadBookBlocks(book: Book, deps: LoaderDeps = defaultDeps): Promise<BookBlocksResult | null> {
  if (hasNoText(book)) return null;
  try {
    return await withDocument(deps, book, bookRef(book), async (doc) => {
      const head = { bookId: book.id, title: book.title };
      if (book.format === "pdf") return { ...head, format: "pdf", isScanned: !!doc.isScanned, blocks: [] };
      return { ...head, format: book.format, isScanned: false, blocks: doc.getBlocks?.() ?? [] };
    });
  } catch {
    return null;
  }
}
