// Finding a saved page again in the current layout: a stored line anchor goes through the document's
// `pageOfLine` when it has one; anything unusable falls back to the stored page.
import type { BookDocument, LineAnchor } from "../../formats";

/** The page of `anchor` by `pageOfLine`, or `fallback` when there is no anchor, no function, or no usable answer. */
export function pageOfAnchor(anchor: LineAnchor | null, pageOfLine: ((x: LineAnchor) => number) | undefined, fallback: number): number {
  if (!anchor || !pageOfLine) return fallback;
  try {
    const p = pageOfLine(anchor);
    return Number.isFinite(p) && p >= 0 ? p : fallback;
  } catch {
    return fallback;
  }
}

/** Both fields of an anchor, or null when either is missing or not a number. */
export function anchorOf(blockIdx: number | null | undefined, offset: number | null | undefined): LineAnchor | null {
  return typeof blockIdx === "number" && typeof offset === "number" ? { blockIdx, offset } : null;
}

/** The document's anchor of a page's first line, or null (no `lineAtPage`, no line, or a failure). */
export function lineAnchorAt(doc: BookDocument | null, page: number): LineAnchor | null {
  if (!doc || typeof doc.lineAtPage !== "function") return null;
  try {
    const line = doc.lineAtPage(page);
    return anchorOf(line?.blockIdx, line?.offset);
  } catch {
    return null;
  }
}

/** The document's `pageOfLine` bound to it, when it has one. */
export function pageOfLineOf(doc: BookDocument | null): ((x: LineAnchor) => number) | undefined {
  return doc && typeof doc.pageOfLine === "function" ? (x) => doc.pageOfLine!(x) : undefined;
}

/** A valid page index of a book of `pageCount` pages (0 for an empty book or a page that is not a number). */
export const clampPage = (page: number, pageCount: number): number =>
  pageCount <= 0 || !Number.isFinite(page) ? 0 : Math.min(pageCount - 1, Math.max(0, Math.floor(page)));
