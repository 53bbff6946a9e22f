// The settings page's view of the library's marks: the root row's line and the marks page's groups by book.
import type { Mark } from "../../store";

/** A group shows this many marks; the rest are counted. */
export const MARKS_PER_GROUP = 30;
export const UNKNOWN_BOOK = "未知书籍";

export interface MarkGroup {
  bookId: string;
  title: string;
  count: number;
  shown: Mark[];
  hidden: number;
}

const hasNote = (m: Mark) => typeof m.note === "string" && m.note.trim() !== "";

export function marksLine(marks: readonly Mark[]): string {
  if (!marks.length) return "还没有划线，长按正文选中文字即可";
  return `划线 ${marks.length} 条 · 笔记 ${marks.filter(hasNote).length} 条`;
}

/** Newest first, grouped by book; groups in the order of their newest mark. */
export function groupMarks(marks: readonly Mark[], titles: ReadonlyMap<string, string>): MarkGroup[] {
  const groups = new Map<string, Mark[]>();
  for (const m of [...marks].sort((a, b) => b.createdAt - a.createdAt)) {
    const list = groups.get(m.bookId);
    if (list) list.push(m);
    else groups.set(m.bookId, [m]);
  }
  return [...groups].map(([bookId, list]) => ({
    bookId,
    title: titles.get(bookId) ?? UNKNOWN_BOOK,
    count: list.length,
    shown: list.slice(0, MARKS_PER_GROUP),
    hidden: Math.max(0, list.length - MARKS_PER_GROUP),
  }));
}
