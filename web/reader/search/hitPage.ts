// Where a search hit is shown: the page the document draws the hit's text on, within the book.
import type { BlockRange, BookDocument, SearchHit } from "../../formats";

const isNum = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** The hit's page, refined by `pageOfMark` when the hit names its range (a flow book's hit may lie pages after its block's start). */
export function hitPage(hit: SearchHit, doc: Pick<BookDocument, "pageOfMark"> | null, pageCount: number): number {
  let page = hit.page;
  if (doc && typeof doc.pageOfMark === "function" && isNum(hit.blockIdx) && isNum(hit.start) && isNum(hit.end))
    page = doc.pageOfMark({ blockIdx: hit.blockIdx, start: hit.start, end: hit.end });
  return Math.max(0, Math.min(Math.max(0, pageCount - 1), Number.isFinite(page) ? Math.floor(page) : 0));
}

/** The range the page views draw as the active hit; none when the hit lacks any of the three. */
export function hitRange(hit: SearchHit | null): BlockRange | null {
  if (!hit || !isNum(hit.blockIdx) || !isNum(hit.start) || !isNum(hit.end)) return null;
  return { blockIdx: hit.blockIdx, start: hit.start, end: hit.end };
}

/** The hit after the active one in reading order (the first when none is active or it is the last). */
export function nextHit(hits: readonly SearchHit[], active: SearchHit | null): SearchHit | null {
  if (!hits.length) return null;
  const at = active ? hits.findIndex((h) => h.blockIdx === active.blockIdx && h.start === active.start) : -1;
  return hits[(at + 1) % hits.length];
}
