// Placing a PDF's own annotations on the text of their pages: each becomes a highlight record over a range
// of the page's text stream. Ids come from the page, the kind and the rectangle, so importing the same file
// again gives the same ids and replaces the earlier import.
import type { Rect } from "../types";
import type { PdfAnnotation } from "./annotations";
import type { PdfPageGeom, PdfTextItem } from "./geometry";

export type AnnotationColor = "yellow" | "green" | "blue" | "red";

/** A highlight made from an annotation: the fields of the reader's mark record it fills. */
export interface AnnotationMark {
  id: string;
  bookId: string;
  /** The 0-based PDF page. */
  blockIdx: number;
  start: number;
  end: number;
  text: string;
  color: AnnotationColor;
  note: string;
  createdAt: number;
}

export interface PdfAnnotationImport {
  marks: AnnotationMark[];
  /** Annotations that could not be placed on any text. */
  skipped: number;
  /** Annotations read per kind, placed or not, in the order the kinds were first met. */
  byKind: Map<string, number>;
}

export type PageGeomLookup = Map<number, Pick<PdfPageGeom, "items" | "stream">>;

const KIND_LABELS: Record<string, string> = {
  Highlight: "高亮",
  Underline: "下划线",
  StrikeOut: "删除线",
  Squiggly: "波浪线",
  FreeText: "文本框",
  Text: "便利贴",
};

/** "高亮 3、便利贴 1": each kind's label (or its own name) and count, in the order given. */
export function annotationKindSummary(byKind: Map<string, number>): string {
  return [...byKind].map(([kind, n]) => `${KIND_LABELS[kind] ?? kind} ${n}`).join("、");
}

const PALETTE: [AnnotationColor, [number, number, number]][] = [
  ["yellow", [1, 0.85, 0]],
  ["green", [0.4, 0.9, 0.4]],
  ["blue", [0.35, 0.6, 1]],
  ["red", [1, 0.35, 0.35]],
];

/** The nearest of the four highlight colours; a missing or short colour is yellow. */
export function nearestHighlightColor(rgb: readonly number[] | undefined): AnnotationColor {
  if (!rgb || rgb.length < 3 || !rgb.slice(0, 3).every(Number.isFinite)) return "yellow";
  let best: AnnotationColor = "yellow";
  let bestD = Infinity;
  for (const [key, [r, g, b]] of PALETTE) {
    const d = (rgb[0] - r) ** 2 + (rgb[1] - g) ** 2 + (rgb[2] - b) ** 2;
    if (d < bestD) {
      bestD = d;
      best = key;
    }
  }
  return best;
}

const TOLERANCE = 1;

/** The item's characters a box covers, as [a, b) within the item's string, or null. */
export function coveredChars(item: PdfTextItem, box: Rect): [number, number] | null {
  const t = TOLERANCE;
  if (item.x + item.w < box.x - t || item.x > box.x + box.w + t || item.y + item.h < box.y - t || item.y > box.y + box.h + t) return null;
  const len = item.str.length;
  const cw = len ? item.w / len : 0;
  if (cw <= 0) return len ? [0, len] : null;
  const clamp = (v: number) => Math.max(0, Math.min(len, v));
  const a = clamp(Math.ceil((box.x - t - item.x) / cw - 0.5));
  const b = clamp(Math.floor((box.x + box.w + t - item.x) / cw - 0.5) + 1);
  return b > a ? [a, b] : null;
}

function rangeOf(a: PdfAnnotation, items: readonly PdfTextItem[]): [number, number] | null {
  if (a.subtype === "Text") {
    // a sticky note belongs to the text item nearest its centre
    const cx = a.x + a.w / 2;
    const cy = a.y + a.h / 2;
    let best: PdfTextItem | null = null;
    let bestD = Infinity;
    for (const it of items) {
      const d = Math.hypot(it.x + it.w / 2 - cx, it.y + it.h / 2 - cy);
      if (d < bestD) {
        bestD = d;
        best = it;
      }
    }
    return best ? [best.start, best.end] : null;
  }
  const boxes = a.quads.length ? a.quads : [{ x: a.x, y: a.y, w: a.w, h: a.h }];
  let lo = Infinity;
  let hi = -Infinity;
  for (const box of boxes)
    for (const it of items) {
      const c = coveredChars(it, box);
      if (!c) continue;
      lo = Math.min(lo, it.start + c[0]);
      hi = Math.max(hi, it.start + c[1]);
    }
  return hi > lo ? [lo, hi] : null;
}

/** Turns annotations into highlight records over their pages' text; those that cover no text are skipped. */
export function importPdfAnnotations(annots: readonly PdfAnnotation[], geomByPage: PageGeomLookup, bookId: string, now: number = Date.now()): PdfAnnotationImport {
  const marks: AnnotationMark[] = [];
  const byKind = new Map<string, number>();
  let skipped = 0;
  for (const a of annots) {
    byKind.set(a.subtype, (byKind.get(a.subtype) ?? 0) + 1);
    const geom = geomByPage.get(a.page);
    const range = geom ? rangeOf(a, geom.items) : null;
    if (!geom || !range) {
      skipped++;
      continue;
    }
    marks.push({
      id: `pdfa_${bookId}_${a.page}_${a.subtype}_${Math.round(a.x)}_${Math.round(a.y)}`,
      bookId,
      blockIdx: a.page,
      start: range[0],
      end: range[1],
      text: geom.stream.slice(range[0], range[1]).trim(),
      color: nearestHighlightColor(a.color),
      note: a.contents.trim(),
      createdAt: a.createdAt ?? now,
    });
  }
  return { marks, skipped, byKind };
}
