// The page-turn view's two page canvases and what is painted into them. Every paint is a render task:
// a newer paint into the same canvas, a new turn or showing, or a new page surface (box, canvas size,
// painter) cancels the ones still pending, so a superseded page never lands.
import { useRef, type RefObject } from "react";
import { isRenderCancelled, type RenderTask } from "../../formats";
import type { PageCurlRenderer } from "./curlRenderer";
import type { PagePainter } from "./flipProps";
import { drawFitted, type PageImage } from "./paintPage";

export type CanvasName = "front" | "back";

export interface PageCanvasesInput {
  front: RefObject<HTMLCanvasElement>;
  back: RefObject<HTMLCanvasElement>;
  renderer: { current: PageCurlRenderer | null };
  /** The painter, page count and CSS box of the current render. */
  current(): { renderPage: PagePainter; pageCount: number; w: number; h: number };
}

export interface PageCanvases {
  /** Paints page `index` into a canvas; resolves false when the paint was cancelled meanwhile. */
  paint(which: CanvasName, index: number): Promise<boolean>;
  /** Calls off every pending paint (a new turn or showing starts). */
  cancelPending(): void;
  /** The canvases' contents no longer match the surface (new box, canvas size or painter). */
  invalidate(): void;
}

export function usePageCanvases(input: PageCanvasesInput): PageCanvases {
  const live = useRef(input);
  live.current = input;
  const pending = useRef<Record<CanvasName, RenderTask<PageImage> | null>>({ front: null, back: null });
  /** The page the back canvas holds at the current surface, or −1. */
  const backHolds = useRef(-1);

  const api = useRef<PageCanvases | null>(null);
  if (!api.current) {
    const cancelPending = () => {
      for (const which of ["front", "back"] as const) {
        pending.current[which]?.cancel();
        pending.current[which] = null;
      }
    };
    const paint = async (which: CanvasName, index: number): Promise<boolean> => {
      const { front, back, renderer, current } = live.current;
      const L = current();
      const canvas = which === "front" ? front.current : back.current;
      if (index < 0 || index >= L.pageCount || !canvas) return true;
      try {
        if (which === "back" && backHolds.current === index) {
          // already there (a click commits the page its press painted)
        } else if (which === "front" && backHolds.current === index && back.current) {
          // finishing a turn: the back canvas already holds this page at this size
          canvas.getContext("2d")?.drawImage(back.current, 0, 0);
        } else {
          pending.current[which]?.cancel();
          const task = L.renderPage(index, L.w, L.h);
          pending.current[which] = task;
          const img = await task.promise;
          // superseded while its result was on its way
          if (pending.current[which] !== task) return false;
          pending.current[which] = null;
          drawFitted(canvas, img);
          if (which === "back") backHolds.current = index;
        }
      } catch (err) {
        if (isRenderCancelled(err)) return false;
        console.error("paint page failed", err);
        if (which === "back") backHolds.current = -1;
      }
      if (renderer.current?.alive()) renderer.current.setPage(which, canvas);
      return true;
    };
    api.current = {
      paint,
      cancelPending,
      invalidate() {
        cancelPending();
        backHolds.current = -1;
      },
    };
  }
  return api.current;
}
