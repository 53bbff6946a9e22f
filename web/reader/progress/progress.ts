// Reading positions: building the record the reader stores, and finding the stored position again in
// whatever layout the book has now.
import type { BookDocument, LineAnchor } from "../../formats";
import type { ProgressRecord, Repo } from "../../store";
import { anchorOf, clampPage, lineAnchorAt, pageOfAnchor } from "./anchor";

/**
 * The page to open at: the stored page, or the page of its line anchor in the current layout when the
 * document can say; always a valid index (0 without a record or for an empty book).
 */
export function resolveProgressPage(a: {
  progress?: ProgressRecord | null;
  pageTotal: number;
  pageOfLine?: (x: LineAnchor) => number;
}): number {
  const { progress, pageTotal } = a;
  if (!progress || !(pageTotal > 0)) return 0;
  const stored = Number.isFinite(progress.page) ? progress.page : 0;
  const candidate = pageOfAnchor(anchorOf(progress.anchorBlockIdx, progress.anchorOffset), a.pageOfLine, stored);
  return clampPage(candidate, pageTotal);
}

export interface ProgressInput {
  bookId: string;
  /** The page shown (in PDF text mode: a page of the reflowed layout). */
  page: number;
  pageCount: number;
  doc: BookDocument | null;
  now: number;
  /** The layout is still partial: its page count is not the book's, so the stored ratio is kept. */
  partial?: boolean;
  /** The book's record as stored now (its ratio is kept while the layout is partial). */
  previous?: ProgressRecord | null;
  /** PDF text mode: the stored page is the PDF page under the reflowed page, since text mode is not kept across openings. */
  textMode?: boolean;
  pdfPageOf?: (reflowPage: number) => number;
}

function storedPage(a: ProgressInput): number {
  if (!a.textMode || !a.pdfPageOf) return a.page;
  try {
    const p = a.pdfPageOf(a.page);
    return Number.isFinite(p) && p >= 0 ? Math.floor(p) : a.page;
  } catch {
    return a.page;
  }
}

/**
 * A fresh record for `setProgress` (the repository stamps createdAt and the version). The anchor is the
 * first line of the page when the document gives one; in text mode no anchor is kept, because the page
 * stored is a PDF page and the reflowed blocks mean nothing to the PDF.
 */
export function buildProgressRecord(a: ProgressInput): ProgressRecord {
  const page = storedPage(a);
  const ratio = a.partial ? (a.previous?.ratio ?? 0) : a.pageCount > 0 ? (a.page + 1) / a.pageCount : 0;
  const record: ProgressRecord = { bookId: a.bookId, page, ratio, updatedAt: a.now };
  const anchor = a.textMode ? null : lineAnchorAt(a.doc, a.page);
  if (anchor) {
    record.anchorBlockIdx = anchor.blockIdx;
    record.anchorOffset = anchor.offset;
  }
  return record;
}

/** What saving a position needs of the repository. */
export type ProgressRepo = Pick<Repo, "getProgress" | "setProgress" | "listBooks" | "saveBooks">;

/**
 * Stores the position and marks the book as just read (which moves it to the front of the recent books).
 * The book's row is replaced by a copy, so the cached row changes only through `saveBooks`.
 */
export function saveProgress(repo: ProgressRepo, a: Omit<ProgressInput, "previous">): void {
  repo.setProgress(buildProgressRecord({ ...a, previous: repo.getProgress(a.bookId) }));
  const books = repo.listBooks();
  if (!books.some((b) => b.id === a.bookId)) return;
  repo.saveBooks(books.map((b) => (b.id === a.bookId ? { ...b, lastReadAt: a.now } : b)));
}
