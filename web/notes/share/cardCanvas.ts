// Card canvases: geometry of the two card sizes, the themed background and the PNG at the end.
import { CARD_MESSAGES, CARD_SIZES, ratioOf, type CardTheme } from "./cardTables";

export interface CardGeometry {
  w: number;
  h: number;
  pad: number;
  gutter: number;
  left: number;
  right: number;
  width: number;
  top: number;
  bodyH: number;
  ruleY: number;
  footerY: number;
}

export interface CardCanvas {
  canvas: HTMLCanvasElement | OffscreenCanvas;
  ctx: CanvasRenderingContext2D;
}

export function cardGeometry(ratio?: string): CardGeometry {
  const { w, h } = CARD_SIZES[ratioOf(ratio)];
  const pad = Math.round(w * 0.0435);
  const gutter = Math.round(w * 0.074);
  const left = pad + gutter;
  const right = w - pad - gutter;
  return {
    w,
    h,
    pad,
    gutter,
    left,
    right,
    width: right - left,
    top: Math.round(pad + h * 0.217),
    bodyH: Math.round(h * 0.434),
    ruleY: Math.round(pad + h * 0.783),
    footerY: Math.round(pad + h * 0.8265),
  };
}

/** s = w / 1242: sizes given for the 1242-pixel width, scaled to a card. */
export const scaled = (g: { w: number }, size: number) => Math.round((size * g.w) / 1242);

export interface QrPlace {
  x: number;
  y: number;
  size: number;
}

/** The QR code's square in the card's bottom-right corner. */
export function qrBox(g: CardGeometry): QrPlace {
  const size = Math.min(Math.round(g.w * 0.145), Math.max(96, g.h - g.pad - 8 - g.ruleY - 18));
  return { x: g.right - size, y: g.h - g.pad - 8 - size, size };
}

export function createCanvasOf(w: number, h: number): CardCanvas {
  let canvas: HTMLCanvasElement | OffscreenCanvas | null = null;
  if (typeof document !== "undefined") {
    canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
  } else if (typeof OffscreenCanvas !== "undefined") canvas = new OffscreenCanvas(w, h);
  const ctx = canvas?.getContext("2d") as CanvasRenderingContext2D | null | undefined;
  if (!canvas || !ctx) throw new Error(CARD_MESSAGES.noCanvas);
  return { canvas, ctx };
}

export function createCardCanvas(ratio?: string): CardCanvas {
  const { w, h } = CARD_SIZES[ratioOf(ratio)];
  return createCanvasOf(w, h);
}

export async function canvasToPng(canvas: HTMLCanvasElement | OffscreenCanvas, message: string = CARD_MESSAGES.pngFailed): Promise<Blob> {
  try {
    const blob =
      "convertToBlob" in canvas
        ? await canvas.convertToBlob({ type: "image/png" })
        : await new Promise<Blob | null>((ok) => (canvas as HTMLCanvasElement).toBlob(ok, "image/png"));
    if (blob) return blob;
  } catch {
    // reported below
  }
  throw new Error(message);
}

/** Flat or 135° gradient ground, with dots or rings when the theme has a texture. */
export function paintCardBackground(ctx: CanvasRenderingContext2D, w: number, h: number, theme: CardTheme): void {
  ctx.save();
  if (theme.bg2) {
    const a = (135 * Math.PI) / 180;
    const grad = ctx.createLinearGradient(w / 2 - (Math.cos(a) * w) / 2, h / 2 - (Math.sin(a) * h) / 2, w / 2 + (Math.cos(a) * w) / 2, h / 2 + (Math.sin(a) * h) / 2);
    grad.addColorStop(0, theme.bg);
    grad.addColorStop(1, theme.bg2);
    ctx.fillStyle = grad;
  } else ctx.fillStyle = theme.bg;
  ctx.fillRect(0, 0, w, h);
  if (theme.texture === "dots") {
    ctx.fillStyle = theme.fg;
    ctx.globalAlpha = 0.04;
    const r = Math.round(w * 0.0042);
    const step = Math.round(w * 0.052);
    for (let y = step; y < h; y += step)
      for (let x = step; x < w; x += step) {
        ctx.beginPath();
        ctx.arc(x, y, r, 0, Math.PI * 2);
        ctx.fill();
      }
  } else if (theme.texture === "rings") {
    ctx.strokeStyle = theme.fg;
    ctx.globalAlpha = 0.05;
    ctx.lineWidth = Math.round(w * 0.004);
    for (const k of [0.16, 0.32, 0.48]) {
      ctx.beginPath();
      ctx.arc(0.82 * w, 0.16 * h, k * w, 0, Math.PI * 2);
      ctx.stroke();
    }
  }
  ctx.restore();
}
