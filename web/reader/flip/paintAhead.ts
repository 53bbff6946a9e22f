// Painting the pages a turn will need before it is asked for: a page per idle moment, so no moment holds
// more than one page's painting (in WebKitGTK a page at ratio 2 takes tens of ms), the pages one turn
// shows together (a group) one after another, first groups first.
import { LIMITS, afterFrames, whenIdle } from "../../formats";
import type { PagePainter } from "./flipProps";

/** Idle callbacks wait at most this long, ms. */
const NEIGHBOUR_IDLE_TIMEOUT = 500;

/** Paints the groups' pages inside the book into the painter's cache, in order; returns the cancel. */
export function paintAhead(groups: readonly (readonly number[])[], pageCount: number, renderPage: PagePainter, w: number, h: number): () => void {
  const wanted = groups.flat().filter((n) => n >= 0 && n < pageCount);
  let cancel = () => {};
  const next = (k: number) => {
    if (k >= wanted.length) return;
    cancel = whenIdle(() => {
      void renderPage(wanted[k], w, h).promise.catch(() => {});
      next(k + 1);
    }, NEIGHBOUR_IDLE_TIMEOUT);
  };
  // The page shown reaches the screen first: WebKitGTK has no idle callbacks, and the timer standing in for
  // one started a neighbour's painting before that page's frame, which then waited for it (a book's first
  // page too, whose frame comes late: the wait is as long as for the other work after it).
  cancel = afterFrames(() => next(0), 1, LIMITS.shownWait);
  return () => cancel();
}
