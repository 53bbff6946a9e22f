// A PDF's own annotations as the reader can use them: highlights, underlines, strike-outs, squiggles, text
// boxes and sticky notes made in another PDF reader, read from pdf.js's annotation data into page units at
// scale 1 with a top-left origin (the same space as `PdfPageGeom`).
import type { Rect } from "../types";

/** The annotation kinds read; every other kind (ink, links, stamps, popups, …) is left alone. */
export const READ_ANNOTATION_KINDS = ["Highlight", "Underline", "StrikeOut", "Squiggly", "FreeText", "Text"] as const;
const READ_KINDS = new Set<string>(READ_ANNOTATION_KINDS);

export interface PdfAnnotation {
  /** 0-based page index. */
  page: number;
  subtype: string;
  x: number;
  y: number;
  w: number;
  h: number;
  /** One bounding box per quadrilateral of the quad points; possibly empty. */
  quads: Rect[];
  contents: string;
  /** Red, green and blue in 0…1. */
  color?: [number, number, number];
  /** Unix ms (UTC). */
  createdAt?: number;
}

/** What of a pdf.js viewport the conversion uses (at scale 1). */
export interface AnnotationViewport {
  height: number;
  convertToViewportPoint?(x: number, y: number): number[];
  convertToViewportRectangle?(rect: number[]): number[];
}

/**
 * Numbers of a PDF value: an array (or typed array), or an object with numeric keys taken in ascending key
 * order; non-finite values are dropped. An empty result, or anything else, is null.
 */
export function pdfNumbers(v: unknown): number[] | null {
  let list: unknown[];
  if (Array.isArray(v)) list = v;
  else if (ArrayBuffer.isView(v) && !(v instanceof DataView)) list = Array.from(v as unknown as ArrayLike<number>);
  else if (v && typeof v === "object") {
    const keys = Object.keys(v)
      .filter((k) => /^\d+$/.test(k))
      .sort((a, b) => Number(a) - Number(b));
    list = keys.map((k) => (v as Record<string, unknown>)[k]);
  } else return null;
  const out = list.map(Number).filter((n) => Number.isFinite(n));
  return out.length ? out : null;
}

const DATE = /^D:(\d{4})(\d{2})(\d{2})(?:(\d{2})(?:(\d{2})(?:(\d{2}))?)?)?/;

/** "D:YYYYMMDD[HH[mm[SS]]]…" as UTC ms; a time-zone suffix is ignored. Anything else: undefined. */
export function parsePdfDate(v: unknown): number | undefined {
  if (typeof v !== "string") return undefined;
  const m = DATE.exec(v);
  if (!m) return undefined;
  const n = (s: string | undefined) => (s ? Number(s) : 0);
  const t = Date.UTC(n(m[1]), n(m[2]) - 1, n(m[3]), n(m[4]), n(m[5]), n(m[6]));
  return Number.isFinite(t) ? t : undefined;
}

/**
 * Red, green and blue in 0…1 from the first three numbers. pdf.js hands colours over as bytes (0…255): when
 * any of the three is above 1 all three are bytes, so a byte value of exactly 1 is not read as full strength.
 */
export function annotationColor(v: unknown): [number, number, number] | undefined {
  const n = pdfNumbers(v);
  if (!n || n.length < 3) return undefined;
  const rgb = n.slice(0, 3);
  const bytes = rgb.some((c) => c > 1);
  return rgb.map((c) => (bytes ? c / 255 : c)) as [number, number, number];
}

function toPoint(vp: AnnotationViewport, x: number, y: number): [number, number] {
  const p = vp.convertToViewportPoint?.(x, y);
  return p && p.length >= 2 ? [p[0], p[1]] : [x, vp.height - y];
}

function boxOf(points: [number, number][]): Rect {
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}

function contentsOf(a: Record<string, unknown>): string {
  const obj = a.contentsObj as { str?: unknown } | undefined;
  const v = obj && obj.str !== undefined && obj.str !== null ? obj.str : a.contents;
  return v === undefined || v === null ? "" : String(v);
}

/** One pdf.js annotation record as a `PdfAnnotation`, or null when it is not read (other kind, no rectangle). */
export function readAnnotation(raw: unknown, page: number, vp: AnnotationViewport): PdfAnnotation | null {
  if (!raw || typeof raw !== "object") return null;
  const a = raw as Record<string, unknown>;
  const subtype = typeof a.subtype === "string" ? a.subtype : "";
  if (!READ_KINDS.has(subtype)) return null;
  const r = pdfNumbers(a.rect);
  if (!r || r.length < 4) return null;
  const conv = vp.convertToViewportRectangle?.(r.slice(0, 4));
  let rect: Rect;
  if (conv && conv.length >= 4 && conv.every(Number.isFinite)) {
    rect = { x: Math.min(conv[0], conv[2]), y: Math.min(conv[1], conv[3]), w: Math.abs(conv[2] - conv[0]), h: Math.abs(conv[3] - conv[1]) };
  } else {
    rect = { x: r[0], y: vp.height - r[3], w: r[2] - r[0], h: r[3] - r[1] };
  }
  const quads: Rect[] = [];
  const q = pdfNumbers(a.quadPoints);
  if (q && q.length >= 8) {
    for (let i = 0; i + 8 <= q.length; i += 8) {
      const pts: [number, number][] = [];
      for (let k = 0; k < 8; k += 2) pts.push(toPoint(vp, q[i + k], q[i + k + 1]));
      quads.push(boxOf(pts));
    }
  }
  const out: PdfAnnotation = { page, subtype, ...rect, quads, contents: contentsOf(a) };
  const color = annotationColor(a.color);
  if (color) out.color = color;
  const createdAt = parsePdfDate(a.creationDate);
  if (createdAt !== undefined) out.createdAt = createdAt;
  return out;
}

/** Every read annotation of one page's pdf.js records. */
export function readAnnotations(raw: readonly unknown[], page: number, vp: AnnotationViewport): PdfAnnotation[] {
  const out: PdfAnnotation[] = [];
  for (const a of raw) {
    const read = readAnnotation(a, page, vp);
    if (read) out.push(read);
  }
  return out;
}
