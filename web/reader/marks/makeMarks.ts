// Turning a selection into marks (one per block that holds part of it) and making the current page's note.
import type { BlockRange, BookDocument, SelectionSpan } from "../../formats";
import { chapterOfBlock, makePageNote, markId, type Mark, type MarkColor } from "../../store/records";

/** The block ranges a selection covers: the document's `segmentsOfSpan`, else the span's own first block. */
export function rangesOfSpan(doc: BookDocument, span: SelectionSpan): BlockRange[] {
  if (typeof doc.segmentsOfSpan === "function") return doc.segmentsOfSpan(span);
  return [{ blockIdx: span.b1, start: span.o1, end: span.o2 }];
}

export interface HighlightInput {
  bookId: string;
  color: MarkColor;
  /** One time for every mark of the highlight. */
  now: number;
  random?: () => number;
}

/**
 * The marks of one highlight: one per range, sharing `createdAt`; the ids carry the range's index only
 * when there is more than one. Text from `textOfRange`, chapter from the document's table of contents.
 */
export function highlightMarks(doc: BookDocument, span: SelectionSpan, h: HighlightInput): Mark[] {
  const ranges = rangesOfSpan(doc, span);
  const toc = typeof doc.tocBlockIndexes === "function" ? doc.tocBlockIndexes() : null;
  return ranges.map((r, i) => {
    const mark: Mark = {
      id: markId(h.now, h.random, ranges.length > 1 ? i : undefined),
      bookId: h.bookId,
      blockIdx: r.blockIdx,
      start: r.start,
      end: r.end,
      text: (typeof doc.textOfRange === "function" ? doc.textOfRange(r) : "") ?? "",
      color: h.color,
      note: "",
      createdAt: h.now,
    };
    const chapter = toc ? chapterOfBlock(toc, r.blockIdx) : undefined;
    if (chapter) mark.chapter = chapter;
    return mark;
  });
}

/** The note for page `page`: on its first paragraph where the document gives a line anchor, else on the page. */
export function pageNoteFor(doc: BookDocument, bookId: string, page: number, now: number, random?: () => number): Mark {
  const anchor = typeof doc.lineAtPage === "function" ? doc.lineAtPage(page) : null;
  return makePageNote({ bookId, page, anchor, now, random });
}

/** Where a mark is in the current layout, clamped to the book (page 0 without `pageOfMark`). */
export function markPage(doc: BookDocument | null, m: Pick<Mark, "blockIdx" | "start" | "end">, pageCount: number): number {
  const p = doc && typeof doc.pageOfMark === "function" ? doc.pageOfMark({ blockIdx: m.blockIdx, start: m.start, end: m.end }) : 0;
  return Math.max(0, Math.min(Math.max(0, pageCount - 1), Number.isFinite(p) ? p : 0));
}
