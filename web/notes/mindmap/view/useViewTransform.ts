// The drawing's pan and zoom: fit to the canvas, wheel zoom about the pointer, buttons, re-fit on resize.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import type { MindMapLayout } from "../types";

export interface ViewTransform {
  x: number;
  y: number;
  k: number;
}

export const HOME_TRANSFORM: ViewTransform = { x: 40, y: 40, k: 1 };
export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 3;
export const WHEEL_STEP = 1.12;
export const BUTTON_STEP = 1.2;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The transform that centres the layout in a W × H canvas, scaled into 0.62 … 1.4; null for a zero size. */
export function fitTransform(layout: { width: number; height: number }, W: number, H: number): ViewTransform | null {
  if (W <= 0 || H <= 0) return null;
  const w = Math.max(1, layout.width);
  const h = Math.max(1, layout.height);
  const k = clamp(Math.min((W - 56) / w, (H - 56) / h), 0.62, 1.4);
  return { x: (W - w * k) / 2, y: (H - h * k) / 2, k };
}

/** One wheel step at (px, py) in the canvas: the point under the pointer stays put. */
export function wheelZoom(t: ViewTransform, deltaY: number, px: number, py: number): ViewTransform {
  const k = clamp(t.k * (deltaY < 0 ? WHEEL_STEP : 1 / WHEEL_STEP), ZOOM_MIN, ZOOM_MAX);
  return { x: px - ((px - t.x) * k) / t.k, y: py - ((py - t.y) * k) / t.k, k };
}

/** A zoom button's step about the canvas origin. */
export function buttonZoom(t: ViewTransform, zoomIn: boolean): ViewTransform {
  const k = zoomIn ? Math.min(ZOOM_MAX, t.k * BUTTON_STEP) : Math.max(ZOOM_MIN, t.k / BUTTON_STEP);
  return { x: (t.x * k) / t.k, y: (t.y * k) / t.k, k };
}

export function useViewTransform(canvasRef: RefObject<HTMLDivElement>, layout: MindMapLayout) {
  const [t, setTransform] = useState<ViewTransform>(HOME_TRANSFORM);
  const layoutRef = useRef(layout);
  layoutRef.current = layout;
  // the user has panned or zoomed since the last fit
  const moved = useRef(false);
  const setT: typeof setTransform = useCallback((next) => {
    moved.current = true;
    setTransform(next);
  }, []);

  const fit = useCallback(() => {
    moved.current = false;
    const el = canvasRef.current;
    if (!el) return;
    const next = fitTransform(layoutRef.current, el.clientWidth, el.clientHeight);
    if (next) setTransform(next);
  }, [canvasRef]);

  // a new drawing (the contents skeleton or a generated map replacing the first one) while the picture is
  // still the fitted one: fit it again on the next frame
  useEffect(() => {
    if (moved.current) return;
    const frame = requestAnimationFrame(fit);
    return () => cancelAnimationFrame(frame);
  }, [layout.width, layout.height, fit]);

  // once on the first frame, then on the next frame after each size change but the first report
  useEffect(() => {
    const el = canvasRef.current;
    let frame = requestAnimationFrame(fit);
    if (!el || typeof ResizeObserver === "undefined") return () => cancelAnimationFrame(frame);
    let first = true;
    const observer = new ResizeObserver((entries) => {
      const box = entries[entries.length - 1].contentRect;
      if (first) {
        first = false;
        return;
      }
      if (box.width === 0 || box.height === 0) return;
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(fit);
    });
    observer.observe(el);
    return () => {
      cancelAnimationFrame(frame);
      observer.disconnect();
    };
  }, [canvasRef, fit]);

  // the wheel zooms, and the page must not scroll: a listener that may call preventDefault
  useEffect(() => {
    const el = canvasRef.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const box = el.getBoundingClientRect();
      setT((cur) => wheelZoom(cur, e.deltaY, e.clientX - box.left, e.clientY - box.top));
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [canvasRef]);

  return {
    t,
    setT,
    fit,
    zoomIn: () => setT((cur) => buttonZoom(cur, true)),
    zoomOut: () => setT((cur) => buttonZoom(cur, false)),
    home: () => setT(HOME_TRANSFORM),
  };
}
