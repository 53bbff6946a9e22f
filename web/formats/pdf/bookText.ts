// Whole-book text questions of a PDF answered from its outline and page count: which pages the scanned test
// samples, and how the full text splits into chapters.
import { WHOLE_BOOK_CHAPTER } from "../messages";
import type { TocEntry } from "../types";

/** Pages read by the scanned test: first three, middle, last two; each once, in this order. */
export function scannedSample(pageCount: number): number[] {
  const n = pageCount;
  const out: number[] = [];
  for (const i of [0, 1, 2, Math.floor(n / 2), Math.max(0, n - 2), Math.max(0, n - 1)])
    if (i >= 0 && i < n && !out.includes(i)) out.push(i);
  return out;
}

/** Above this many characters of sampled text a book is surely not scanned; reading stops. */
export const SCANNED_ENOUGH_CHARS = 40;

export interface PdfChapter {
  title: string;
  /** 0-based first page. */
  page: number;
  level: number;
}

const PAGES_PER_GROUP = 20;

/** Chapters by outline (sorted by page), else one per 20 pages, else the whole book. */
export function pdfChapters(toc: readonly TocEntry[], pageCount: number): PdfChapter[] {
  const out: PdfChapter[] = [];
  const walk = (list: readonly TocEntry[], level: number) => {
    for (const e of list) {
      if (e.title) out.push({ title: e.title, page: Math.max(0, e.page - 1), level });
      walk(e.children, level + 1);
    }
  };
  walk(toc, 1);
  if (out.length) return out.sort((a, b) => a.page - b.page);
  for (let first = 0; first < pageCount; first += PAGES_PER_GROUP) {
    const last = Math.min(pageCount, first + PAGES_PER_GROUP);
    out.push({ title: `第 ${first + 1}–${last} 页`, page: first, level: 1 });
  }
  return out.length ? out : [{ title: WHOLE_BOOK_CHAPTER, page: 0, level: 1 }];
}
