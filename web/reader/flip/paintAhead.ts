// Painting the pages a turn will need before it is asked for: a group of pages per idle moment (the pages
// one turn shows together, so a quick turn right after the last finds them painted), first groups first.
import { whenIdle } from "../../formats";
import type { PagePainter } from "./flipProps";

/** Idle callbacks wait at most this long, ms. */
const NEIGHBOUR_IDLE_TIMEOUT = 500;

/** Paints the groups' pages inside the book into the painter's cache, in order; returns the cancel. */
export function paintAhead(groups: readonly (readonly number[])[], pageCount: number, renderPage: PagePainter, w: number, h: number): () => void {
  const wanted = groups.map((g) => g.filter((n) => n >= 0 && n < pageCount)).filter((g) => g.length > 0);
  let cancel = () => {};
  const next = (k: number) => {
    if (k >= wanted.length) return;
    cancel = whenIdle(() => {
      for (const n of wanted[k]) void renderPage(n, w, h).promise.catch(() => {});
      next(k + 1);
    }, NEIGHBOUR_IDLE_TIMEOUT);
  };
  next(0);
  return () => cancel();
}
