// The overlay canvas above each page: the active search hit, the page's highlights and the selection,
// drawn in page-box CSS pixels. Never drawn into the page image itself.
import { isPagedDocument, type BlockRange, type BookDocument, type LayoutOptions, type Rect, type SelectionSpan } from "../../formats";
import { hasNote, markColor, type Mark, type MarkColor } from "../../store/records";
import type { SelectionLayer } from "./types";

export interface OverlayColour {
  fill: string;
  /** The 1.5 px bottom bar of marks and hits, the outline of the selection. */
  line: string;
}

export const MARK_OVERLAY_COLOURS: Record<MarkColor, OverlayColour> = {
  yellow: { fill: "rgba(255, 213, 74, 0.45)", line: "#d9a800" },
  green: { fill: "rgba(129, 199, 132, 0.45)", line: "#3d8b40" },
  blue: { fill: "rgba(100, 181, 246, 0.45)", line: "#1976d2" },
  red: { fill: "rgba(229, 115, 115, 0.45)", line: "#d32f2f" },
};
export const HIT_OVERLAY_COLOUR: OverlayColour = { fill: "rgba(255, 143, 51, 0.42)", line: "#e8710a" };
export const SELECTION_OVERLAY_COLOUR: OverlayColour = { fill: "rgba(56, 132, 255, 0.32)", line: "#2f6fd0" };

const BAR = 1.5;
const NOTE_DOT_RADIUS = 2.8;
const NOTE_DOT_INSET = 3.5;

export interface MarkRects {
  mark: Mark;
  rects: Rect[];
}

function barred(ctx: CanvasRenderingContext2D, rects: readonly Rect[], colour: OverlayColour): void {
  for (const r of rects) {
    ctx.fillStyle = colour.fill;
    ctx.fillRect(r.x, r.y, r.w, r.h);
    ctx.fillStyle = colour.line;
    ctx.fillRect(r.x, r.y + r.h - BAR, r.w, BAR);
  }
}

/** The overlay canvases something was drawn on since they were last cleared. */
const inked = new WeakSet<HTMLCanvasElement>();

/**
 * Repaints one overlay canvas: cleared, then the search hit, the marks in list order (a dot on the first
 * rectangle of a mark with a note) and the selection on top. Rectangles are in CSS pixels of the page box;
 * `scale` is the canvas's pixels per CSS pixel.
 */
export function paintMarksOverlay(
  canvas: HTMLCanvasElement,
  marks: readonly MarkRects[],
  selection: readonly Rect[] | null,
  scale: number,
  hits: readonly Rect[] | null,
): void {
  const empty = !hits?.length && !selection?.length && marks.every((m) => !m.rects.length);
  // A canvas never drawn on is already clear: its first context and backing store (tens of ms in the first
  // moments of an opening) wait until there is something to draw.
  if (empty && !inked.has(canvas)) return;
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  if (empty) inked.delete(canvas);
  else inked.add(canvas);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  if (hits) barred(ctx, hits, HIT_OVERLAY_COLOUR);
  for (const { mark, rects } of marks) {
    if (!rects.length) continue;
    const colour = MARK_OVERLAY_COLOURS[markColor(mark.color)];
    barred(ctx, rects, colour);
    if (hasNote(mark)) {
      const first = rects[0];
      ctx.fillStyle = colour.line;
      ctx.beginPath();
      ctx.arc(first.x + first.w - NOTE_DOT_INSET, first.y + NOTE_DOT_INSET, NOTE_DOT_RADIUS, 0, Math.PI * 2);
      ctx.fill();
    }
  }
  if (selection) {
    for (const r of selection) {
      ctx.fillStyle = SELECTION_OVERLAY_COLOUR.fill;
      ctx.fillRect(r.x, r.y, r.w, r.h);
      ctx.strokeStyle = SELECTION_OVERLAY_COLOUR.line;
      ctx.lineWidth = 1;
      ctx.strokeRect(r.x + 0.5, r.y + 0.5, Math.max(1, r.w - 1), Math.max(1, r.h - 1));
    }
  }
}

/**
 * The marks that can show on a page, in list order: a fixed page holds its own page's marks; a laid-out
 * page the marks of the blocks from its first line's block to the next page's first line's block. A
 * document that cannot say gets every mark.
 */
export function marksOnPage(doc: BookDocument, page: number, marks: readonly Mark[]): readonly Mark[] {
  if (isPagedDocument(doc)) return marks.filter((m) => m.blockIdx === page);
  if (typeof doc.lineAtPage !== "function") return marks;
  const first = doc.lineAtPage(page);
  if (!first) return marks;
  const next = page + 1 < doc.pageCount ? doc.lineAtPage(page + 1) : null;
  const last = next ? next.blockIdx : Infinity;
  return marks.filter((m) => m.blockIdx >= first.blockIdx && m.blockIdx <= last);
}

export interface OverlayScene {
  doc: BookDocument | null;
  opts: LayoutOptions;
  marks: readonly Mark[];
  highlight: BlockRange | null;
  dpr: number;
  selection: SelectionSpan | null;
  selectionPage: number;
}

interface LayerRects {
  key: readonly unknown[];
  hits: Rect[] | null;
  marks: MarkRects[];
}

const sameKey = (a: readonly unknown[], b: readonly unknown[]) => a.length === b.length && a.every((v, i) => v === b[i]);

/** The selection's rectangles on a page: `spanRects`, else `markRects` of a one-block span, else none. */
export function selectionRects(doc: BookDocument, layer: SelectionLayer, span: SelectionSpan, opts: LayoutOptions): Rect[] | null {
  if (typeof doc.spanRects === "function") return doc.spanRects(layer.page, layer.w, layer.h, span, opts);
  if (span.b1 === span.b2 && typeof doc.markRects === "function")
    return doc.markRects(layer.page, layer.w, layer.h, { blockIdx: span.b1, start: span.o1, end: span.o2 }, opts);
  return null;
}

/**
 * Paints the overlays of page surfaces. The rectangles of the hit and the marks are kept per overlay
 * canvas until the document, options, marks, hit, page or box change, so a selection being dragged costs
 * only its own rectangles.
 */
export class OverlayPainter {
  private readonly kept = new WeakMap<HTMLCanvasElement, LayerRects>();

  paint(layer: SelectionLayer, scene: OverlayScene): void {
    const canvas = layer.overlay;
    if (!canvas) return;
    const { doc, opts } = scene;
    if (!doc || typeof doc.markRects !== "function" || layer.page < 0) {
      paintMarksOverlay(canvas, [], null, scene.dpr, null);
      return;
    }
    const rects = this.layerRects(canvas, doc, layer, scene);
    const sel = scene.selection && layer.page === scene.selectionPage ? selectionRects(doc, layer, scene.selection, opts) : null;
    paintMarksOverlay(canvas, rects.marks, sel, scene.dpr, rects.hits);
  }

  private layerRects(canvas: HTMLCanvasElement, doc: BookDocument, layer: SelectionLayer, scene: OverlayScene): LayerRects {
    const key = [doc, scene.opts, scene.marks, scene.highlight, layer.page, layer.w, layer.h, doc.pageCount, doc.provisional];
    const kept = this.kept.get(canvas);
    if (kept && sameKey(kept.key, key)) return kept;
    const rectsOf = (range: BlockRange) => doc.markRects!(layer.page, layer.w, layer.h, range, scene.opts) ?? [];
    const marks: MarkRects[] = [];
    for (const mark of marksOnPage(doc, layer.page, scene.marks)) {
      const rects = rectsOf({ blockIdx: mark.blockIdx, start: mark.start, end: mark.end });
      if (rects.length) marks.push({ mark, rects });
    }
    const fresh: LayerRects = { key, hits: scene.highlight ? rectsOf(scene.highlight) : null, marks };
    this.kept.set(canvas, fresh);
    return fresh;
  }
}
