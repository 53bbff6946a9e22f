// Test helpers of the selection engine: a document laid out on a plain grid (one block per line, 10 px per
// character, 20 px per line) and 2D contexts that record what is drawn.
import type { BlockRange, BookDocument, HitPoint, Rect, SelectionSpan } from "../../formats";

export const CHAR_W = 10;
export const LINE_H = 20;

export interface GridDocOptions {
  /** Give `spanRects` (selections may cross blocks). */
  spans?: boolean;
  /** Blocks shown per page; page p shows blocks p·perPage … */
  perPage?: number;
}

/** Block b of page p lies on line b − p·perPage; offsets are x ÷ 10 rounded. */
export function gridDoc(blocks: string[], o: GridDocOptions = {}): BookDocument {
  const perPage = o.perPage ?? blocks.length;
  const lineRect = (page: number, b: number, from: number, to: number): Rect | null => {
    const line = b - page * perPage;
    if (line < 0 || line >= perPage || b >= blocks.length) return null;
    const a = Math.max(0, from);
    const e = Math.min(blocks[b].length, to);
    return e > a ? { x: a * CHAR_W, y: line * LINE_H, w: (e - a) * CHAR_W, h: LINE_H } : null;
  };
  const doc: BookDocument = {
    pageCount: Math.ceil(blocks.length / perPage),
    meta: { title: "", author: "", publisher: "", isbn: "", description: "" },
    toc: [],
    render: () => Promise.reject(new Error("not painted")),
    hitTest(page, _w, _h, x, y): HitPoint | null {
      const b = page * perPage + Math.floor(y / LINE_H);
      if (y < 0 || b >= blocks.length || b >= (page + 1) * perPage) return null;
      return { block: b, offset: Math.max(0, Math.min(blocks[b].length, Math.round(x / CHAR_W))) };
    },
    markRects(page, _w, _h, r: BlockRange) {
      const rect = lineRect(page, r.blockIdx, r.start, r.end);
      return rect ? [rect] : [];
    },
    textOfRange: (r: BlockRange) => (blocks[r.blockIdx] ?? "").slice(r.start, r.end),
    pageOfMark: (r: BlockRange) => Math.floor(r.blockIdx / perPage),
    lineAtPage: (page: number) => (page * perPage < blocks.length ? { blockIdx: page * perPage, offset: 0 } : null),
    search: async () => [],
    destroy: () => {},
  };
  if (o.spans) {
    doc.spanRects = (page, _w, _h, s: SelectionSpan) => {
      const out: Rect[] = [];
      for (let b = s.b1; b <= s.b2; b++) {
        const r = lineRect(page, b, b === s.b1 ? s.o1 : 0, b === s.b2 ? s.o2 : Infinity);
        if (r) out.push(r);
      }
      return out;
    };
    doc.textOfSpan = (s: SelectionSpan) =>
      blocks
        .slice(s.b1, s.b2 + 1)
        .map((t, i) => (s.b1 === s.b2 ? t.slice(s.o1, s.o2) : i === 0 ? t.slice(s.o1) : s.b1 + i === s.b2 ? t.slice(0, s.o2) : t))
        .join("\n");
  }
  return doc;
}

export type Call = [string, ...unknown[]];

/** A 2D context that records every call and the fill/stroke style in use at each drawing call. */
export function recordingContext(canvas: { width: number; height: number }) {
  const calls: Call[] = [];
  const ctx = {
    canvas,
    fillStyle: "",
    strokeStyle: "",
    lineWidth: 1,
    setTransform: (...a: number[]) => calls.push(["setTransform", ...a]),
    scale: (...a: number[]) => calls.push(["scale", ...a]),
    clearRect: (...a: number[]) => calls.push(["clearRect", ...a]),
    fillRect: (...a: number[]) => calls.push(["fillRect", ctx.fillStyle, ...a]),
    strokeRect: (...a: number[]) => calls.push(["strokeRect", ctx.strokeStyle, ctx.lineWidth, ...a]),
    beginPath: () => calls.push(["beginPath"]),
    arc: (...a: number[]) => calls.push(["arc", ...a]),
    fill: () => calls.push(["fill", ctx.fillStyle]),
  };
  return { ctx, calls };
}

/** A canvas whose 2D context records; its on-screen rectangle is given. */
export function fakeCanvas(rect: { left: number; top: number; width: number; height: number }, pixels = { width: rect.width, height: rect.height }) {
  const canvas = { ...pixels } as unknown as HTMLCanvasElement & { calls: Call[] };
  const { ctx, calls } = recordingContext(canvas);
  Object.assign(canvas, {
    calls,
    getContext: () => ctx,
    getBoundingClientRect: () => ({ ...rect, x: rect.left, y: rect.top, right: rect.left + rect.width, bottom: rect.top + rect.height }),
  });
  return canvas;
}

/** The rectangles filled with a colour, as [x, y, w, h]. */
export const filled = (calls: readonly Call[], colour: string) =>
  calls.filter((c) => c[0] === "fillRect" && c[1] === colour).map((c) => c.slice(2));
