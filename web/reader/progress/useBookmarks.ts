// The open book's bookmarks: read when the book opens, added and removed through the repository's
// whole-table write, and placed in the current layout by their line anchors.
import { useCallback, useEffect, useState } from "react";
import type { BookDocument } from "../../formats";
import { repo, type BookMeta, type Bookmark } from "../../store";
import { queueBookmarkDelete } from "../../sync";
import { recordsNow } from "../bookRecords";
import { clampPage } from "./anchor";
import { bookmarkPage, makeBookmark, withBookmark, withoutBookmark } from "./bookmarks";

export function useBookmarks(a: { book: BookMeta; doc: BookDocument | null; page: number; pageCount: number; onJump(page: number): void }): {
  bookmarks: Bookmark[];
  add(): void;
  remove(id: string): void;
  pageOf(b: Bookmark): number;
  jump(b: Bookmark): void;
} {
  const { book, doc, page, pageCount, onJump } = a;
  const bookId = book.id;
  const [read, setRead] = useState(() => ({ bookId, list: repo.listBookmarks(bookId) }));
  const reread = useCallback(() => setRead((kept) => recordsNow(kept, bookId, repo.listBookmarks(bookId))), [bookId]);
  useEffect(reread, [reread]);
  // until the effect has run for a newly opened book, show that book's bookmarks, not the last one's
  const bookmarks = read.bookId === bookId ? read.list : repo.listBookmarks(bookId);

  const add = useCallback(() => {
    if (!doc) return;
    const all = repo.listBookmarksAll();
    const b = makeBookmark({ bookId, page, doc, now: Date.now(), taken: new Set(all.map((x) => x.id)) });
    repo.setBookmarks(withBookmark(all, b));
    reread();
  }, [bookId, doc, page, reread]);

  const remove = useCallback(
    (id: string) => {
      if (!repo.listBookmarks(bookId).some((b) => b.id === id)) return;
      const all = repo.listBookmarksAll();
      repo.setBookmarks(withoutBookmark(all, bookId, id));
      queueBookmarkDelete(id, bookId);
      reread();
    },
    [bookId, reread],
  );

  const pageOf = useCallback((b: Bookmark) => bookmarkPage(b, doc), [doc]);
  const jump = useCallback((b: Bookmark) => onJump(clampPage(bookmarkPage(b, doc), pageCount)), [doc, pageCount, onJump]);

  return { bookmarks, add, remove, pageOf, jump };
}
