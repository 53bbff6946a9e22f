// The seam for the GPU page-curl renderer (webglCurl.ts): a view asks an optional factory and, when it
// yields nothing or its context is lost, draws the curl with CSS strips.
import { useEffect, useState, type RefObject } from "react";
import { afterFrames, whenQuiet } from "../../formats";

export interface PageCurlRenderer {
  alive(): boolean;
  setSize(cssW: number, cssH: number, pixelW: number, pixelH: number): void;
  setPage(which: "front" | "back", source: HTMLCanvasElement): void;
  draw(state: { p: number; dir: 1 | -1 }): void;
  dispose(): void;
}

/** Makes a renderer drawing into `canvas`, or null when it cannot; `onLost` is called if its context dies. */
export type CurlRendererFactory = (canvas: HTMLCanvasElement, onLost: () => void) => PageCurlRenderer | null;

interface CurlRendererHost {
  /** The curl effect is shown. */
  enabled: boolean;
  factory: CurlRendererFactory | undefined;
  /** Where the view finds the live renderer; null while there is none. */
  renderer: { current: PageCurlRenderer | null };
  canvas: RefObject<HTMLCanvasElement>;
  front: RefObject<HTMLCanvasElement>;
  back: RefObject<HTMLCanvasElement>;
  size: { w: number; h: number; pw: number; ph: number };
  progress(): { p: number; dir: 1 | -1 };
}

/**
 * Keeps a renderer alive on the view's GL canvas while the curl is shown: made after the next frame, once
 * the page is idle and no background job (the book's layout) runs (a GL context and the first upload of
 * both pages take tens of milliseconds, in WebKitGTK up to a few hundred, after which its frames come late
 * for a second or more; neither the first page nor the layout behind it may wait for that: the page is
 * drawn before that frame, and where there are no idle callbacks their stand-in timer would otherwise run
 * before the frame that shows it; a turn before then is drawn with the strips), disposed when it ends or
 * the view unmounts, dropped for good when its context is lost. Yields whether one is alive.
 */
export function useCurlRenderer(h: CurlRendererHost): boolean {
  const [alive, setAlive] = useState(false);
  const { enabled, factory, renderer } = h;
  useEffect(() => {
    const canvas = h.canvas.current;
    if (!enabled || !factory || !canvas) return;
    let r: PageCurlRenderer | null = null;
    const drop = () => {
      if (renderer.current === r) renderer.current = null;
      setAlive(false);
    };
    let cancelIdle = () => {};
    const make = () => {
      try {
        r = factory(canvas, drop); // a lost context hands the curl to the strips
      } catch {
        r = null;
      }
      if (!r) return;
      renderer.current = r;
      setAlive(true);
      if (h.front.current) r.setPage("front", h.front.current);
      if (h.back.current) r.setPage("back", h.back.current);
    };
    const cancelFrame = afterFrames(() => (cancelIdle = whenQuiet(make)), 1, Infinity, { atOnceWithoutFrames: true });
    return () => {
      cancelFrame();
      cancelIdle();
      if (!r) return;
      drop();
      r.dispose();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enabled, factory]);

  const { w, h: height, pw, ph } = h.size;
  useEffect(() => {
    const r = renderer.current;
    if (!r?.alive()) return;
    r.setSize(w, height, pw, ph);
    r.draw(h.progress());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [w, height, pw, ph, alive]);
  return alive;
}
