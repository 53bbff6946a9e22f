// Fit and zoom: every zoom step commits fit "custom" with a scale rounded to two decimals in 0.4 … 4.
import type { ReaderSettings } from "../../store/records";

export const ZOOM_MIN = 0.4;
export const ZOOM_MAX = 4;
export const ZOOM_IN = 1.15;
export const ZOOM_OUT = 1 / 1.15;
export const WHEEL_ZOOM = 1.12;

const round2 = (n: number) => Math.round(n * 100) / 100;
const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));

type ZoomSettings = Pick<ReaderSettings, "fitMode" | "customScale">;

export function zoomBy<S extends ZoomSettings>(settings: S, factor: number): S {
  const base = settings.fitMode === "custom" ? settings.customScale : 1;
  return { ...settings, fitMode: "custom", customScale: clamp(round2(base * factor), ZOOM_MIN, ZOOM_MAX) };
}

export function fitPage<S extends ZoomSettings>(settings: S): S {
  return { ...settings, fitMode: "page" };
}

/**
 * Double click on a comic or PDF page: back to page fit from a real zoom, else zoom to 1.5 or to the page's
 * natural size (when the document knows it).
 */
export function doubleClickZoom<S extends ZoomSettings>(settings: S, natural: { width: number } | null, fitW: number): S {
  if (settings.fitMode === "custom" && settings.customScale > 1.01) return { ...settings, fitMode: "page", customScale: 1 };
  const target = natural && natural.width > 0 ? Math.max(1.01, Math.min(4, natural.width / Math.max(1, fitW))) : 1.5;
  return { ...settings, fitMode: "custom", customScale: round2(target) };
}

/** What the zoom value button reads. */
export function zoomLabel(settings: ZoomSettings): string {
  return settings.fitMode === "custom" ? `${Math.round(settings.customScale * 100)}%` : "适应";
}
