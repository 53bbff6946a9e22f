// A small library for the annotation tests: a PDF book, a flowing book and a book without annotations.
import type { BookMeta, Bookmark, Mark, ProgressRecord } from "../../store";
import type { AnnotationRepo } from "./collect";

/** 2026-03-07 09:05 in Shanghai. */
export const AT = Date.UTC(2026, 2, 7, 1, 5);
const MIN = 60_000;

export const BOOKS: BookMeta[] = [
  { id: "p", title: "PDF 书", author: "甲", format: "pdf", size: 1, pageCount: 100, cover: null, addedAt: AT, lastReadAt: 30, sourceRef: "p" },
  { id: "f", title: "流式书", author: "", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: AT + MIN, lastReadAt: 20, sourceRef: "f" },
  { id: "e", title: "空书", author: "丙", format: "txt", size: 1, pageCount: 5, cover: null, addedAt: AT + 2 * MIN, lastReadAt: 10, sourceRef: "e" },
];

const mark = (id: string, bookId: string, createdAt: number, extra: Partial<Mark>): Mark => ({
  id, bookId, blockIdx: 0, start: 0, end: 1, text: "", color: "yellow", note: "", createdAt, ...extra,
});

export const MARKS: Mark[] = [
  mark("m1", "p", AT + 10 * MIN, { blockIdx: 11, text: "第一句", color: "yellow", note: "我的想法" }),
  mark("m2", "p", AT + 11 * MIN, { blockIdx: 3, text: "#不是标题", color: "green", note: "   " }),
  mark("m3", "f", AT + 12 * MIN, { blockIdx: 11, text: "1. 列表样\n- 第二行", color: "purple" }),
  mark("m4", "f", AT + 13 * MIN, { blockIdx: 2, text: "章节里", color: "red", chapter: "第二章" }),
];

export const BOOKMARKS: Bookmark[] = [{ id: "bm1", bookId: "f", page: 3, label: "", createdAt: AT + 14 * MIN }];

export const PROGRESS: ProgressRecord[] = [
  { bookId: "p", page: 41, ratio: 0.424, updatedAt: AT },
  { bookId: "f", page: 2, ratio: 0.5, updatedAt: AT },
];

export function fakeRepo(books = BOOKS, marks = MARKS, bookmarks = BOOKMARKS, progress = PROGRESS): AnnotationRepo {
  return {
    listBooks: () => [...books],
    listMarks: (id) => marks.filter((m) => m.bookId === id).sort((a, b) => a.createdAt - b.createdAt),
    listBookmarks: (id) => bookmarks.filter((b) => b.bookId === id),
    getProgress: (id) => progress.find((p) => p.bookId === id),
  };
}
