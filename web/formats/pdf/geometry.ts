// Text geometry of a PDF page: the page's text items placed in page units (top-left origin, scale 1), the
// plain text stream they make, and the hit tests and rectangles the reader's selection and marks use.
import type { BlockRange, HitPoint, Rect } from "../types";

export interface PdfTextItem {
  str: string;
  /** Left, top, width and height in page units at scale 1. */
  x: number;
  y: number;
  w: number;
  h: number;
  /** The item's characters in the page's stream, end exclusive. */
  start: number;
  end: number;
}

export interface PdfPageGeom {
  baseW: number;
  baseH: number;
  items: PdfTextItem[];
  /** The items' strings in order, with one space before an item that starts well right of the previous one. */
  stream: string;
}

/** A text item as pdf.js reports it (marked-content entries have no `str` and are skipped). */
export interface RawTextItem {
  str?: string;
  transform?: number[];
  width?: number;
  height?: number;
}

/** Whether an item starting `gap` units right of the previous item's right edge is a separate word. */
export const isWordGap = (gap: number, h: number): boolean => gap > Math.max(2, 0.35 * h);

/**
 * Kangxi radicals (U+2F00–U+2FD5) as the ideographs they stand for. Browsers' PDF printers often map shared
 * glyphs back to the radical code points ("⼀" for "一", "⾏" for "行"), which search and quotes cannot use.
 * One unit for one unit, so offsets do not move.
 */
export function unifyRadicals(s: string): string {
  return s.replace(/[\u2f00-\u2fd5]/g, (c) => {
    const n = c.normalize("NFKC");
    return n.length === 1 ? n : c;
  });
}

export function buildPageGeom(raw: readonly RawTextItem[], baseW: number, baseH: number): PdfPageGeom {
  const items: PdfTextItem[] = [];
  let stream = "";
  let prev: PdfTextItem | null = null;
  for (const r of raw) {
    // items without characters (pdf.js's line-end markers) take no part in the stream or the hit tests
    if (typeof r.str !== "string" || !r.str) continue;
    const t = r.transform ?? [];
    const fh = Math.abs(t[3] ?? 0) || 10;
    const x = t[4] ?? 0;
    const y = baseH - (t[5] ?? 0) - fh;
    const w = Number.isFinite(r.width) ? (r.width as number) : 0;
    const h = r.height && Number.isFinite(r.height) ? r.height : fh;
    if (prev && isWordGap(x - (prev.x + prev.w), h)) stream += " ";
    const str = unifyRadicals(r.str);
    const item: PdfTextItem = { str, x, y, w, h, start: stream.length, end: stream.length + str.length };
    stream += str;
    items.push(item);
    prev = item;
  }
  return { baseW, baseH, items, stream };
}

const CJK = "\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff66-\uff9f";
const SPACE_BETWEEN_CJK = new RegExp(`([${CJK}])[ \\t]+(?=[${CJK}])`, "g");

/** The plain text of a page: its non-empty item strings joined by spaces, without spaces between CJK characters. */
export function plainText(strs: readonly string[]): string {
  let text = strs.filter((s) => s).join(" ");
  for (let pass = 0; pass < 4; pass++) {
    const next = text.replace(SPACE_BETWEEN_CJK, "$1");
    if (next === text) break;
    text = next;
  }
  return text;
}

function offsetIn(item: PdfTextItem, left: number, width: number, x: number): number {
  const len = item.str.length;
  if (!len || width <= 0) return 0;
  return Math.max(0, Math.min(len, Math.round((x - left) / (width / len))));
}

/** The character at (x, y) of the page drawn `s` times its base size: inside an item grown by 2 px, else the nearest one close enough. */
export function hitTestGeom(geom: PdfPageGeom, page: number, s: number, x: number, y: number): HitPoint | null {
  let best = -1;
  let bestDist = Infinity;
  for (let i = 0; i < geom.items.length; i++) {
    const it = geom.items[i];
    const l = it.x * s;
    const t = it.y * s;
    const w = it.w * s;
    const h = it.h * s;
    if (x >= l - 2 && x <= l + w + 2 && y >= t - 2 && y <= t + h + 2) return { block: page, offset: it.start + offsetIn(it, l, w, x) };
    const dx = Math.max(l - x, 0, x - (l + w));
    const dy = Math.max(t - y, 0, y - (t + h));
    const d = Math.hypot(dx, dy);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  if (best < 0) return null;
  const it = geom.items[best];
  if (bestDist > Math.max(6, 0.6 * it.h * s)) return null;
  return { block: page, offset: it.start + offsetIn(it, it.x * s, it.w * s, x) };
}

/** Rectangles of a stream range on the page drawn `s` times its base size; inserted spaces get none. */
export function geomRangeRects(geom: PdfPageGeom, range: Pick<BlockRange, "start" | "end">, s: number): Rect[] {
  const out: Rect[] = [];
  for (const it of geom.items) {
    const a = Math.max(it.start, range.start);
    const b = Math.min(it.end, range.end);
    if (b <= a) continue;
    const len = it.end - it.start;
    const fa = (a - it.start) / len;
    const fb = (b - it.start) / len;
    out.push({ x: (it.x + fa * it.w) * s, y: it.y * s, w: (fb - fa) * it.w * s, h: it.h * s });
  }
  return out;
}
