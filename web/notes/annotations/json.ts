// The JSON file of an annotation export.
import type { AnnotationExport } from "./collect";

export function buildAnnotationJson(e: AnnotationExport): string {
  const doc = {
    app: "Quillmar",
    exportedAt: e.generatedAt,
    scope: e.scopeLabel,
    totals: { marks: e.totals.marks, notes: e.totals.notes, bookmarks: e.totals.bookmarks },
    books: e.books.map((b) => ({
      id: b.book.id,
      title: b.book.title,
      author: b.book.author,
      format: b.book.format,
      progressRatio: b.progress ? b.progress.ratio : null,
      marks: b.marks.map((m) => ({
        text: m.text,
        color: m.color,
        note: m.note ? m.note : null,
        createdAt: m.createdAt,
        page: b.book.format === "pdf" ? m.blockIdx + 1 : null,
      })),
      bookmarks: b.bookmarks.map((bm) => ({ page: bm.page, label: bm.label, createdAt: bm.createdAt })),
    })),
  };
  return JSON.stringify(doc, null, 2);
}
