// The bookshelf's pure rules: search filter, size and progress texts, recent books, book health.
import type { BookMeta } from "../types";
import { bookRef } from "../../store/records/book";
import { findFormat } from "../../formats/registry";
import { HEALTH_NOT_EPUB, HEALTH_NOT_PDF } from "../../formats/messages";

export function filterBooks<T extends Pick<BookMeta, "title" | "author">>(books: T[], q: string): T[] {
  const needle = q.trim().toLowerCase();
  if (!needle) return books;
  return books.filter((b) => (b.title ?? "").toLowerCase().includes(needle) || (b.author ?? "").toLowerCase().includes(needle));
}

/** File size on a card: "n B", whole KB (at least 1) below 1 MiB, else MB with one decimal. */
export function formatBookSize(n: number): string {
  if (n < 1024) return `${n} B`;
  if (n < 1048576) return `${Math.max(1, Math.round(n / 1024))} KB`;
  return `${(n / 1048576).toFixed(1)} MB`;
}

export interface ShelfProgress {
  bookId: string;
  page: number;
  ratio: number;
}

/** Grid card percent: from the record's ratio, but only for books with a known page count. */
export function cardPercent(book: Pick<BookMeta, "pageCount">, progress: ShelfProgress | undefined): number {
  return progress && book.pageCount ? Math.round(progress.ratio * 100) : 0;
}

/** Recent tile percent: page over page count, capped at 100. */
export function tilePercent(book: Pick<BookMeta, "pageCount">, progress: ShelfProgress | undefined): number {
  return progress && book.pageCount > 0 ? Math.min(100, Math.round((progress.page / book.pageCount) * 100)) : 0;
}

export function recentBooks<T extends Pick<BookMeta, "lastReadAt">>(books: T[], limit = 8): T[] {
  return books
    .filter((b) => (b.lastReadAt ?? 0) > 0)
    .sort((a, b) => (b.lastReadAt ?? 0) - (a.lastReadAt ?? 0))
    .slice(0, limit);
}

export function recentTooltip(book: Pick<BookMeta, "title" | "author">): string {
  return book.author ? `${book.title} · ${book.author}` : book.title;
}

export { bookRef };

export const HEALTH_MISSING = "文件丢失";
export { HEALTH_NOT_PDF, HEALTH_NOT_EPUB };

export interface HealthDeps {
  isFilesystemPath(ref: string): boolean;
  /** The host's `book_metadata`; rejects when the file cannot be examined. */
  bookMetadata(path: string): Promise<unknown>;
  read(ref: string): Promise<Blob>;
}

/** What is wrong with one book's file, or null. Only the first 1 KiB of a stored file is read. */
export async function checkBookHealth(book: BookMeta, deps: HealthDeps): Promise<string | null> {
  try {
    const ref = bookRef(book);
    if (deps.isFilesystemPath(ref)) {
      try {
        await deps.bookMetadata(ref);
        return null;
      } catch {
        return HEALTH_MISSING;
      }
    }
    const blob = await deps.read(ref).catch(() => null);
    if (!blob) return HEALTH_MISSING;
    // formats with a mark of their own have their first bytes checked
    const mod = findFormat(book.format);
    if (mod?.healthMark && mod.sniff) {
      const head = new Uint8Array(await blob.slice(0, 1024).arrayBuffer());
      if (!mod.sniff(head)) return mod.healthMark;
    }
    return null;
  } catch {
    return HEALTH_MISSING;
  }
}

/** Checks books one after another; `isCurrent` lets a newer run or an unmount drop this one's result. */
export async function checkShelfHealth(
  books: BookMeta[],
  deps: HealthDeps,
  isCurrent: () => boolean,
): Promise<Map<string, string> | null> {
  const map = new Map<string, string>();
  for (const book of books) {
    if (!isCurrent()) return null;
    const problem = await checkBookHealth(book, deps);
    if (problem) map.set(book.id, problem);
  }
  return isCurrent() ? map : null;
}

export interface RemoveDeps {
  queueBookDeletes(book: BookMeta): unknown;
  removeBook(id: string): unknown;
  removeFile(ref: string, bookId: string): Promise<unknown> | unknown;
  onBooks(): void;
}

/**
 * Removes a book: sync deletions first (while its marks are still listed), then the row, then the
 * stored bytes or the host's index link (not awaited). The source file on disk is never touched.
 */
export function removeShelfBook(book: BookMeta, deps: RemoveDeps): void {
  deps.queueBookDeletes(book);
  deps.removeBook(book.id);
  const warn = (err: unknown) => console.warn("[shelf] removing the book file failed", err);
  try {
    void Promise.resolve(deps.removeFile(bookRef(book), book.id)).catch(warn);
  } catch (err) {
    warn(err);
  }
  deps.onBooks();
}

export const removeConfirmText = (title: string) => `将《${title}》从书架移除？原文件不会被删除。`;
