// The lightbox's zoom steps and the size the image is drawn at.

export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 4;
export const ZOOM_STEP = 0.25;

/** The zoom one step in (+1) or out (-1), within 50 % to 400 %, kept to two decimals. */
export function stepZoom(z: number, dir: 1 | -1): number {
  const next = Math.round((z + dir * ZOOM_STEP) * 100) / 100;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, next));
}

export interface Size {
  w: number;
  h: number;
}

/** The drawn size: the natural size fitted into the stage, times the zoom; none until both sizes are known. */
export function drawnSize(stage: Size | null, natural: Size | null, z: number): Size | null {
  if (!stage || !natural || natural.w <= 0 || natural.h <= 0 || stage.w <= 0 || stage.h <= 0) return null;
  const fit = Math.min(stage.w / natural.w, stage.h / natural.h);
  return { w: Math.round(natural.w * fit * z), h: Math.round(natural.h * fit * z) };
}
