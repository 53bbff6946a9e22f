// Geometry of a laid-out page: the character boundary under a point and the rectangles a range or a
// selection covers. Positions come from the same character offsets the painter draws with.
import { isPairTail } from "../linebreak/chars";
import { charBoxes, measurerFor } from "../linebreak/measure";
import { measuringContext } from "../platform";
import type { BlockRange, HitPoint, Rect, SelectionSpan } from "../types";
import { fontString, type LayoutLine, type PageLayout } from "./layout";

const TRAILING_WS = /\s+$/;

function boxesOf(line: LayoutLine, family: string) {
  const ctx = measuringContext();
  if (!ctx) return null;
  const font = fontString(line.weight, line.size, family);
  return charBoxes(line.text, line.size, measurerFor(ctx, font), line.spacing, line.hyphens);
}

const trimmedLength = (text: string) => text.replace(TRAILING_WS, "").length;

export function layoutHitTest(page: PageLayout, x: number, y: number, family: string): HitPoint | null {
  if (!page.lines.length) return null;
  let line = page.lines.find((l) => y >= l.y - 0.92 * l.size && y <= l.y + 0.32 * l.size);
  if (!line) {
    let best = Infinity;
    for (const l of page.lines) {
      const top = l.y - 0.92 * l.size;
      const bottom = l.y + 0.32 * l.size;
      const d = y < top ? top - y : y - bottom;
      if (d < best) {
        best = d;
        line = l;
      }
    }
  }
  if (!line) return null;
  const boxes = boxesOf(line, family);
  if (!boxes) return null;
  let offset = line.text.length;
  if (x <= line.x) offset = 0;
  else
    for (let i = 0; i < line.text.length; i++) {
      if (isPairTail(line.text, i)) continue;
      if (line.x + boxes.offsets[i] + (boxes.widths[i] + line.spacing) / 2 >= x) {
        offset = i;
        break;
      }
    }
  return { block: line.block, offset: line.start + Math.min(offset, trimmedLength(line.text)) };
}

/** The rectangle of [from, to) (block offsets) on one line, cut to the line's text less trailing blanks. */
function lineRect(line: LayoutLine, from: number, to: number, family: string): Rect | null {
  const a = Math.max(from, line.start) - line.start;
  const b = Math.min(to, line.start + trimmedLength(line.text)) - line.start;
  if (b <= a) return null;
  const boxes = boxesOf(line, family);
  if (!boxes) return null;
  const x0 = boxes.offsets[a];
  return { x: line.x + x0, y: line.y - 0.9 * line.size, w: Math.max(2, boxes.offsets[b] - x0), h: 1.18 * line.size };
}

export function layoutRangeRects(page: PageLayout, range: BlockRange, family: string): Rect[] {
  const out: Rect[] = [];
  for (const line of page.lines) {
    if (line.block !== range.blockIdx) continue;
    const r = lineRect(line, range.start, range.end, family);
    if (r) out.push(r);
  }
  return out;
}

export function layoutSpanRects(page: PageLayout, span: SelectionSpan, family: string): Rect[] {
  const out: Rect[] = [];
  for (const line of page.lines) {
    if (line.block < span.b1 || line.block > span.b2) continue;
    const from = line.block === span.b1 ? span.o1 : 0;
    const to = line.block === span.b2 ? span.o2 : Infinity;
    const r = lineRect(line, from, to, family);
    if (r) out.push(r);
  }
  return out;
}
