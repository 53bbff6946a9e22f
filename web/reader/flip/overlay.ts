// The overlay above a page canvas: highlights and the active search hit, drawn in page-box CSS pixels.
import type { BlockRange, BookDocument, LayoutOptions, Rect } from "../../formats";
import type { Mark } from "../../store/records";

const MARK_COLOURS: Record<string, { fill: string; line: string }> = {
  yellow: { fill: "rgba(255, 213, 74, 0.45)", line: "#d9a800" },
  green: { fill: "rgba(129, 199, 132, 0.45)", line: "#3d8b40" },
  blue: { fill: "rgba(100, 181, 246, 0.45)", line: "#1976d2" },
  red: { fill: "rgba(229, 115, 115, 0.45)", line: "#d32f2f" },
};
const HIT_COLOUR = { fill: "rgba(255, 143, 51, 0.42)", line: "#e8710a" };

const markColour = (c: string) => MARK_COLOURS[c] ?? MARK_COLOURS.yellow;

function paintRects(ctx: CanvasRenderingContext2D, rects: Rect[], colour: { fill: string; line: string }) {
  for (const r of rects) {
    ctx.fillStyle = colour.fill;
    ctx.fillRect(r.x, r.y, r.w, r.h);
    ctx.fillStyle = colour.line;
    ctx.fillRect(r.x, r.y + r.h - 1.5, r.w, 1.5);
  }
}

export interface OverlayInput {
  doc: BookDocument | null | undefined;
  page: number;
  w: number;
  h: number;
  scale: number;
  marks: readonly Mark[];
  highlight: BlockRange | null | undefined;
  opts: LayoutOptions;
}

/** Repaints the overlay of one page: the search hit first, the marks over it. Without geometry it only clears. */
export function drawMarksOverlay(canvas: HTMLCanvasElement | null, o: OverlayInput): void {
  const ctx = canvas?.getContext("2d");
  if (!canvas || !ctx) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  const doc = o.doc;
  if (!doc || typeof doc.markRects !== "function" || o.page < 0) return;
  ctx.setTransform(o.scale, 0, 0, o.scale, 0, 0);
  const rectsOf = (range: BlockRange) => doc.markRects!(o.page, o.w, o.h, range, o.opts) ?? [];
  if (o.highlight) paintRects(ctx, rectsOf(o.highlight), HIT_COLOUR);
  for (const mark of o.marks) {
    const rects = rectsOf({ blockIdx: mark.blockIdx, start: mark.start, end: mark.end });
    if (!rects.length) continue;
    const colour = markColour(mark.color);
    paintRects(ctx, rects, colour);
    if (mark.note && mark.note.trim()) {
      const first = rects[0];
      ctx.fillStyle = colour.line;
      ctx.beginPath();
      ctx.arc(first.x + first.w - 3.5, first.y + 3.5, 2.8, 0, Math.PI * 2);
      ctx.fill();
    }
  }
}
