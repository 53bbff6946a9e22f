// Device-pixel sizing of page canvases, shared by every reader view that paints pages.
import { useEffect, useState } from "react";

/** Pages are never rendered denser than this, whatever the screen reports. */
export const MAX_PIXEL_RATIO = 3;
/** Largest backing store of one canvas, in device pixels; browsers refuse or silently drop bigger ones. */
export const CANVAS_PIXEL_BUDGET = 32_000_000;
/** A canvas is never scaled below this, even when the budget would ask for less. */
export const MIN_CANVAS_SCALE = 0.35;

function rawRatio(): number {
  const r = typeof window === "undefined" ? 1 : window.devicePixelRatio;
  return typeof r === "number" && Number.isFinite(r) && r > 0 ? r : 1;
}

/** The window's device pixel ratio (1 when absent), capped at `MAX_PIXEL_RATIO`. */
export function currentPixelRatio(): number {
  return Math.min(MAX_PIXEL_RATIO, rawRatio());
}

/** Backing-store scale of a canvas of w × h CSS pixels at `ratio`: within the pixel budget, never below the floor. */
export function canvasScale(ratio: number, w: number, h: number): number {
  const budget = Math.sqrt(CANVAS_PIXEL_BUDGET / Math.max(1, w * h));
  return Math.max(MIN_CANVAS_SCALE, Math.min(ratio, budget));
}

/**
 * Pixel size of a canvas of w × h CSS pixels at `ratio`: round(w·scale) × round(h·scale), rounded down
 * instead where rounding to nearest would step over the budget.
 */
export function canvasPixels(ratio: number, w: number, h: number): { scale: number; pw: number; ph: number } {
  const scale = canvasScale(ratio, w, h);
  let pw = Math.max(1, Math.round(w * scale));
  let ph = Math.max(1, Math.round(h * scale));
  if (pw * ph > CANVAS_PIXEL_BUDGET && scale > MIN_CANVAS_SCALE) {
    pw = Math.max(1, Math.floor(w * scale));
    ph = Math.max(1, Math.floor(h * scale));
  }
  return { scale, pw, ph };
}

/** `currentPixelRatio`, re-read whenever the ratio changes (moving the window to another screen, zooming). */
export function useDevicePixelRatio(): number {
  const [ratio, setRatio] = useState(currentPixelRatio);
  useEffect(() => {
    if (typeof window === "undefined" || typeof window.matchMedia !== "function") return;
    let query: MediaQueryList | null = null;
    const watch = () => {
      query?.removeEventListener("change", onChange);
      query = window.matchMedia(`(resolution: ${rawRatio()}dppx)`);
      query.addEventListener("change", onChange);
    };
    function onChange() {
      setRatio(currentPixelRatio());
      watch();
    }
    // the ratio may have moved between the first render and this effect
    setRatio(currentPixelRatio());
    watch();
    // browser zoom also resizes the viewport; some engines report that sooner than the query's change
    const onResize = () => setRatio(currentPixelRatio());
    window.addEventListener("resize", onResize);
    return () => {
      query?.removeEventListener("change", onChange);
      window.removeEventListener("resize", onResize);
    };
  }, []);
  return ratio;
}
