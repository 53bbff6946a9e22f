// Test-only page (never part of the app's build): PDF books in Chromium through the app's own opener and
// bundled pdf.js assets, with the fixtures served by the test under /fixtures/.
import { PdfBook, PdfReflowBook } from "../../../formats/pdf/all";
import { warmPdfEngine } from "../../../formats/pdf/warmUp";
import { benchPdf } from "./bench";

async function open(name: string): Promise<PdfBook> {
  const res = await fetch(`/fixtures/${name}`);
  return PdfBook.load(new Uint8Array(await res.arrayBuffer()));
}

/** Pixel [r, g, b] at (x, y) of a canvas. */
function pixel(canvas: HTMLCanvasElement, x: number, y: number): number[] {
  return Array.from(canvas.getContext("2d")!.getImageData(x, y, 1, 1).data.slice(0, 3));
}

/** Share of pixels in a rectangle darker than mid grey (or, dark, lighter). */
function inked(canvas: HTMLCanvasElement, r: { x: number; y: number; w: number; h: number }, dark = false): number {
  const w = Math.max(1, Math.round(r.w));
  const h = Math.max(1, Math.round(r.h));
  const d = canvas.getContext("2d")!.getImageData(Math.round(r.x), Math.round(r.y), w, h).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (dark ? d[i] > 128 : d[i] < 128) n++;
  return n / (w * h);
}

const api = { open, pixel, inked, PdfBook, PdfReflowBook, benchPdf, warmPdfEngine };
export type PdfApi = typeof api;
(window as unknown as { qm: PdfApi }).qm = api;
document.title = "pdf ready";
