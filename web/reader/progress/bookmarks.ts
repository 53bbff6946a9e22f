// Bookmarks as plain data: making one, its page in the current layout, and the whole-table lists the
// repository stores (it keeps every book's bookmarks in one table, so each write carries all of them).
import type { BookDocument } from "../../formats";
import type { Bookmark } from "../../store";
import { anchorOf, lineAnchorAt, pageOfAnchor, pageOfLineOf } from "./anchor";

export const bookmarkLabel = (page: number) => `第 ${page + 1} 页`;

/**
 * "bm_" and the time in base 36; a time whose id is taken (two bookmarks in one millisecond, or a clock
 * that went back) moves on by a millisecond until the id is free.
 */
export function uniqueBookmarkId(now: number, taken: ReadonlySet<string>): string {
  let t = Math.max(0, Math.floor(now));
  while (taken.has("bm_" + t.toString(36))) t++;
  return "bm_" + t.toString(36);
}

/** A new bookmark of `page`, with the page's line anchor when the document gives one. */
export function makeBookmark(a: { bookId: string; page: number; doc: BookDocument | null; now: number; taken: ReadonlySet<string> }): Bookmark {
  const b: Bookmark = { id: uniqueBookmarkId(a.now, a.taken), bookId: a.bookId, page: a.page, label: bookmarkLabel(a.page), createdAt: a.now };
  const anchor = lineAnchorAt(a.doc, a.page);
  if (anchor) {
    b.blockIdx = anchor.blockIdx;
    b.offset = anchor.offset;
  }
  return b;
}

/** The bookmark's page in the current layout: by its anchor when the document can place it, else as stored. */
export function bookmarkPage(b: Bookmark, doc: BookDocument | null): number {
  const stored = Number.isFinite(b.page) ? b.page : 0;
  return pageOfAnchor(anchorOf(b.blockIdx, b.offset), pageOfLineOf(doc), stored);
}

/** The whole table with `b` appended; every other bookmark stays as it is, in place. */
export const withBookmark = (all: readonly Bookmark[], b: Bookmark): Bookmark[] => [...all, b];

/** The whole table without the bookmark `id` of `bookId`; other books' bookmarks are never touched. */
export const withoutBookmark = (all: readonly Bookmark[], bookId: string, id: string): Bookmark[] =>
  all.filter((b) => b.bookId !== bookId || b.id !== id);

