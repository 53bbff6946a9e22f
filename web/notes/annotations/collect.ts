// One collected record of highlights, notes and bookmarks for a scope: every export format starts here.
import type { BookMeta, Bookmark, Mark, ProgressRecord, Repo } from "../../store";
import { formatDateTime, hasNote } from "./text";

/** All optional; `since` and `until` (ms) are inclusive. */
export interface ExportScope {
  bookIds?: string[];
  since?: number;
  until?: number;
}

export interface BookAnnotations {
  book: BookMeta;
  progress: ProgressRecord | undefined;
  marks: Mark[];
  bookmarks: Bookmark[];
}

export interface AnnotationExport {
  generatedAt: number;
  scopeLabel: string;
  books: BookAnnotations[];
  totals: { marks: number; notes: number; bookmarks: number };
}

export type AnnotationRepo = Pick<Repo, "listBooks" | "listMarks" | "listBookmarks" | "getProgress">;

export function describeScope(scope: ExportScope): string {
  const ids = scope.bookIds ?? [];
  if (ids.length === 1) return "单本书";
  if (ids.length > 1) return `指定 ${ids.length} 本`;
  if (scope.since !== undefined && scope.until !== undefined) return "自定义时间范围";
  if (scope.since !== undefined) return `最近更新（${formatDateTime(scope.since)} 起）`;
  return "全部书籍";
}

export function collectAnnotations(repo: AnnotationRepo, scope: ExportScope = {}, now = Date.now()): AnnotationExport {
  const ids = Array.isArray(scope.bookIds) && scope.bookIds.length > 0 ? new Set(scope.bookIds) : null;
  const inTime = (x: { createdAt: number }) =>
    (scope.since === undefined || x.createdAt >= scope.since) && (scope.until === undefined || x.createdAt <= scope.until);
  const totals = { marks: 0, notes: 0, bookmarks: 0 };
  const books = repo
    .listBooks()
    .filter((b) => !ids || ids.has(b.id))
    .map((book) => {
      const marks = repo.listMarks(book.id).filter(inTime);
      const bookmarks = repo.listBookmarks(book.id).filter(inTime);
      totals.marks += marks.length;
      totals.notes += marks.filter(hasNote).length;
      totals.bookmarks += bookmarks.length;
      return { book, progress: repo.getProgress(book.id), marks, bookmarks };
    });
  return { generatedAt: now, scopeLabel: describeScope(scope), books, totals };
}
