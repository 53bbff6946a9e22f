// Breaking one block's text into lines: greedy fill over word segments with glue, per-character splitting
// of over-long lines (hyphenated for Latin words), then kinsoku. Results are cached per font, width,
// indent, depth and text, and are frozen: callers share them and must not change them.
import { LIMITS } from "../messages";
import { glueCodes, glyphUnits, isHyphenable, isNoEnd, isNoStart, isPairTail } from "./chars";
import { fontOf, measurerFor, naturalWidth, unitWidth, type Measure, type MeasureContext } from "./measure";
import { wordSegments } from "./segment";
import type { WordSegments } from "../platform";

export interface BrokenLine {
  /** A slice of the block's text; may end in whitespace. */
  readonly text: string;
  /** Offset of `text` in the block's text (UTF-16 units). */
  readonly start: number;
  /** Indexes into `text` after which a hyphen "‐" is drawn. */
  readonly hyphens?: readonly number[];
  /** Natural width of `text` (as `textWidth` gives it). */
  readonly width: number;
}

interface Span {
  start: number;
  end: number;
  hyphens?: number[];
  /** The line took characters at its front from the line before (it may no longer fit). */
  grew?: boolean;
}

const cache = new Map<string, readonly BrokenLine[]>();
const NONE: readonly BrokenLine[] = Object.freeze([]);
const SPACE = /\s/;

export const clampDepth = (depth: number) => Math.max(1, Math.min(3, Math.round(depth) || 1));

export function breakLines(
  ctx: MeasureContext,
  text: string,
  width: number,
  firstIndent: number,
  size: number,
  depth: number,
): readonly BrokenLine[] {
  if (!text) return NONE;
  const font = fontOf(ctx);
  const d = clampDepth(depth);
  const key = `${font}\u0001${Math.round(width)}\u0001${Math.round(firstIndent)}\u0001${d}\u0001${text}`;
  const hit = cache.get(key);
  if (hit) return hit;
  const measure = measurerFor(ctx, font);
  let spans = kinsoku(text, splitOverlong(text, greedyFill(text, width, firstIndent, size, measure), width, firstIndent, size, measure), d);
  for (let round = 0; round < 3 && settle(text, spans, width, firstIndent, size, measure); round++) spans = kinsoku(text, spans, d);
  settle(text, spans, width, firstIndent, size, measure);
  const lines = freeze(text, spans, size, measure);
  if (cache.size < LIMITS.lineBreaks) cache.set(key, lines);
  return lines;
}

/**
 * Greedy fill: each line takes glyphs (with glue) while they fit the available width; where one does
 * not, the line ends at the start of the word segment holding it, or, when that segment began the line,
 * after the whole segment (split later as over-long). Only the segment at each break is looked up, so a
 * long block costs one segmenter query per line. A new line drops its leading whitespace.
 */
function greedyFill(text: string, width: number, indent: number, size: number, measure: Measure): Span[] {
  const lines: Span[] = [];
  const glue = 0.25 * size;
  const n = text.length;
  let segments: WordSegments | null = null;
  let pos = 0;
  while (pos < n) {
    const avail = lines.length === 0 ? width - indent : width;
    let w = 0;
    let i = pos;
    while (i < n) {
      const g = i > pos && glueCodes(text.charCodeAt(i - 1), text.charCodeAt(i)) ? glue : 0;
      const cw = unitWidth(text, i, measure);
      if (w + g + cw > avail) break;
      w += g + cw;
      i += glyphUnits(text, i);
    }
    if (i >= n) {
      lines.push({ start: pos, end: n });
      break;
    }
    segments ??= wordSegments(text);
    const seg = segments.containing(i);
    const segStart = seg ? seg.index : i;
    const end = segStart > pos ? segStart : seg ? Math.max(seg.index + seg.segment.length, i + 1) : i + glyphUnits(text, i);
    lines.push({ start: pos, end });
    pos = end;
    while (pos < n && SPACE.test(text[pos])) pos++;
  }
  return lines;
}

function splitOverlong(text: string, lines: Span[], width: number, indent: number, size: number, measure: Measure): Span[] {
  const out: Span[] = [];
  const glue = 0.25 * size;
  for (const line of lines) {
    // The block's first line is set after the indent: it gets the width less the indent.
    const first = out.length === 0 && line === lines[0];
    if (naturalWidth(text, line.start, line.end, size, measure) <= (first ? width - indent : width)) {
      out.push(line);
      continue;
    }
    const pieces: Span[] = [];
    let ps = line.start;
    let pw = 0;
    for (let i = line.start; i < line.end; ) {
      const n = glyphUnits(text, i);
      const cw = unitWidth(text, i, measure);
      const g = i > ps && glueCodes(text.charCodeAt(i - 1), text.charCodeAt(i)) ? glue : 0;
      if (i > ps && pw + g + cw > (first && !pieces.length ? width - indent : width)) {
        pieces.push({ start: ps, end: i });
        ps = i;
        pw = cw;
      } else pw += g + cw;
      i += n;
    }
    pieces.push({ start: ps, end: line.end });
    if (isHyphenable(text.slice(line.start, line.end)))
      for (let k = 0; k < pieces.length - 1; k++) {
        const len = pieces[k].end - pieces[k].start;
        if (len > 1) pieces[k].hyphens = [len - 1];
      }
    out.push(...pieces);
  }
  return out;
}

/** Moves closing marks back and opening marks forward; works on copies of the spans. */
export function kinsoku(text: string, input: readonly Span[], depth = 3): Span[] {
  const d = clampDepth(depth);
  let lines: Span[] = input.map((l) => ({ start: l.start, end: l.end, hyphens: l.hyphens?.slice(), grew: l.grew }));
  const shift = (l: Span, by: number) => {
    if (!l.hyphens) return;
    const len = l.end - l.start;
    l.hyphens = l.hyphens.map((h) => h + by).filter((h) => h >= 0 && h < len);
    if (!l.hyphens.length) l.hyphens = undefined;
  };
  for (let pass = 0; pass < 6; pass++) {
    let moved = false;
    for (let i = 1; i < lines.length; i++) {
      const prev = lines[i - 1];
      const line = lines[i];
      for (let n = 0; n < d && line.start < line.end && isNoStart(text.charCodeAt(line.start)); n++) {
        // The previous line takes the mark (and any whitespace dropped between the two lines).
        prev.end = line.start + 1;
        line.start += 1;
        shift(line, -1);
        moved = true;
      }
    }
    for (let i = 0; i < lines.length - 1; i++) {
      const line = lines[i];
      const next = lines[i + 1];
      for (let n = 0; n < 8 && line.end - line.start > 1 && isNoEnd(text.charCodeAt(line.end - 1)); n++) {
        line.end -= 1;
        const by = next.start - line.end;
        next.start = line.end;
        next.grew = true;
        shift(next, by);
        if (line.hyphens) shift(line, 0);
        moved = true;
      }
    }
    lines = lines.filter((l) => l.end > l.start);
    if (!moved) break;
  }
  return lines;
}

function shiftHyphens(l: Span, by: number): void {
  if (!l.hyphens) return;
  const len = l.end - l.start;
  l.hyphens = l.hyphens.map((h) => h + by).filter((h) => h >= 0 && h < len);
  if (!l.hyphens.length) l.hyphens = undefined;
}

/**
 * A line that took an opening mark at its front may no longer fit: its last glyph (with the closing
 * marks after it, which may hang) moves on to the next line, cascading, so no line passes the page.
 * Returns whether anything moved.
 */
function settle(text: string, lines: Span[], width: number, indent: number, size: number, measure: Measure): boolean {
  let moved = false;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (!line.grew) continue;
    const avail = i === 0 ? width - indent : width;
    for (;;) {
      let body = line.end;
      while (body > line.start && (isNoStart(text.charCodeAt(body - 1)) || /\s/.test(text[body - 1]))) body--;
      if (body - line.start <= 1 || naturalWidth(text, line.start, body, size, measure) <= avail) break;
      const cut = isPairTail(text, body - 1) ? body - 2 : body - 1;
      if (cut <= line.start) break;
      let next = lines[i + 1];
      if (!next) lines.push((next = { start: line.end, end: line.end }));
      shiftHyphens(next, next.start - cut);
      next.start = cut;
      next.grew = true;
      line.end = cut;
      shiftHyphens(line, 0);
      moved = true;
    }
  }
  return moved;
}

function freeze(text: string, spans: Span[], size: number, measure: Measure | null): readonly BrokenLine[] {
  return Object.freeze(
    spans.map((s) => {
      const line: { text: string; start: number; width: number; hyphens?: readonly number[] } = {
        text: text.slice(s.start, s.end),
        start: s.start,
        width: measure ? naturalWidth(text, s.start, s.end, size, measure) : Number.NaN,
      };
      if (s.hyphens) line.hyphens = Object.freeze(s.hyphens.slice());
      return Object.freeze(line);
    }),
  );
}

/** Public form of kinsoku over broken lines of one block's text. */
export function applyKinsoku(text: string, lines: readonly { text: string; start: number; hyphens?: readonly number[] }[], depth = 3): readonly BrokenLine[] {
  return freeze(
    text,
    kinsoku(
      text,
      lines.map((l) => ({ start: l.start, end: l.start + l.text.length, hyphens: l.hyphens?.slice() })),
      depth,
    ),
    0,
    null,
  );
}

export function clearLineBreakCache(): void {
  cache.clear();
}
