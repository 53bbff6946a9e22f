// Breaking one block's text into lines: greedy fill over word segments with glue, per-character splitting
// of over-long lines (hyphenated for Latin words), then kinsoku. Results are cached per font, width,
// indent and depth (one table per setting, a few settings kept, each as large as the book needs), and are
// shared: callers must not change them (frozen in development). A very long block (a book that is one
// paragraph) is broken lazily in batches, so its first page costs what any page costs.
import { LIMITS } from "../messages";
import { codePointCount, glueCodes, glyphUnits, isHyphenable, isNoEnd, isNoStart, isPairTail, knownBreakBefore } from "./chars";
import { fontOf, lineHasGlue, measurerFor, naturalWidth, unitWidth, type Measure, type MeasureContext } from "./measure";
import { breaksAreKnown, wordSegments } from "./segment";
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
  /** Glyphs of `text` (a surrogate pair counts once), and whether two of its neighbours have glue. */
  readonly chars: number;
  readonly glue: boolean;
}

interface Span {
  start: number;
  end: number;
  /** At least the natural width of the filled line, when the fill knows one (it then needs no measuring to be known to fit). */
  w?: number;
  hyphens?: number[];
  /** The line took characters at its front from the line before (it may no longer fit). */
  grew?: boolean;
}

/** Line-break results by setting (font, width, indent, depth), then by block text; settings in use order. */
const cache = new Map<string, Map<string, readonly BrokenLine[]>>();
const NONE: readonly BrokenLine[] = Object.freeze([]);
const SPACE = /\s/;

export const clampDepth = (depth: number) => Math.max(1, Math.min(3, Math.round(depth) || 1));

/** The setting of the latest call and its table: a layout asks for the same setting block after block. */
let last: { font: string; width: number; indent: number; depth: number; table: Map<string, readonly BrokenLine[]> } | null = null;

function tableOf(font: string, width: number, indent: number, depth: number): Map<string, readonly BrokenLine[]> {
  const l = last;
  if (l && l.font === font && l.width === width && l.indent === indent && l.depth === depth) return l.table;
  const table = tableFor(`${font}\u0001${width}\u0001${indent}\u0001${depth}`);
  last = { font, width, indent, depth, table };
  return table;
}

function tableFor(setting: string): Map<string, readonly BrokenLine[]> {
  let table = cache.get(setting);
  if (table) {
    // most recently used last, so the setting used longest ago goes first
    cache.delete(setting);
    cache.set(setting, table);
    return table;
  }
  if (cache.size >= LIMITS.lineBreakSettings) {
    const gone = cache.keys().next().value!;
    if (last?.table === cache.get(gone)) last = null;
    cache.delete(gone);
  }
  table = new Map();
  cache.set(setting, table);
  return table;
}

/** True for a block long enough to be broken lazily (`streamLines`) rather than at once. */
export const isLongText = (text: string) => text.length > LIMITS.longBlock;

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
  const table = tableOf(font, Math.round(width), Math.round(firstIndent), d);
  const hit = table.get(text);
  if (hit) return hit;
  const measure = measurerFor(ctx, font);
  let lines: readonly BrokenLine[];
  if (isLongText(text)) {
    const all: BrokenLine[] = [];
    for (const l of streamLines(ctx, text, width, firstIndent, size, depth)) all.push(l);
    lines = shared(all);
  } else {
    const spans = greedyFill(text, 0, width, firstIndent, size, measure, Infinity).spans;
    lines = freeze(text, finish(text, spans, true, width, firstIndent, size, measure, d), size, measure);
  }
  if (table.size >= LIMITS.lineBreaks) table.clear();
  table.set(text, lines);
  return lines;
}

/** Splitting, kinsoku and settling of filled lines; `atBlockStart` when the first span is the block's first line. */
function finish(text: string, filled: Span[], atBlockStart: boolean, width: number, indent: number, size: number, measure: Measure, d: number): Span[] {
  const first = atBlockStart ? indent : 0;
  let spans = kinsokuOwn(text, splitOverlong(text, filled, width, first, size, measure), d);
  for (let round = 0; round < 3 && settle(text, spans, width, first, size, measure); round++) spans = kinsokuOwn(text, spans, d);
  settle(text, spans, width, first, size, measure);
  return spans;
}

/** Lines filled per batch of a long block, and lines held back so the next batch's kinsoku can reach them. */
const BATCH = 128;
const HELD = 32;

/**
 * The lines of a long block, made a batch at a time as they are taken: a batch is filled, split and set by
 * kinsoku together with the lines held back from the batch before, and all but the last few are given out.
 * The result is the same however much of it is taken.
 */
export function* streamLines(ctx: MeasureContext, text: string, width: number, firstIndent: number, size: number, depth: number): Generator<BrokenLine, void> {
  if (!text) return;
  const font = fontOf(ctx);
  const d = clampDepth(depth);
  const measure = measurerFor(ctx, font);
  let held: Span[] = [];
  let pos = 0;
  let atBlockStart = true;
  while (pos < text.length || held.length) {
    const filled = pos < text.length ? greedyFill(text, pos, width, atBlockStart && !held.length ? firstIndent : 0, size, measure, BATCH) : { spans: [], next: pos };
    pos = filled.next;
    const done = pos >= text.length;
    const spans = held.length ? finish(text, held.concat(filled.spans), atBlockStart, width, firstIndent, size, measure, d) : finish(text, filled.spans, atBlockStart, width, firstIndent, size, measure, d);
    const keep = done ? spans.length : Math.max(0, spans.length - HELD);
    for (const line of freeze(text, spans.slice(0, keep), size, measure)) yield line;
    if (keep > 0) atBlockStart = false;
    held = spans.slice(keep);
    if (done) return;
  }
}

/**
 * Greedy fill: each line takes glyphs (with glue) while they fit the available width; where one does
 * not, the line ends at the start of the word segment holding it, or, when that segment began the line,
 * after the whole segment (split later as over-long). Only the segment at each break is looked up, so a
 * long block costs one segmenter query per line, and none where the break is known without asking (at
 * punctuation that is a word of its own). A new line drops its leading whitespace.
 */
function greedyFill(
  text: string,
  from: number,
  width: number,
  indent: number,
  size: number,
  measure: Measure,
  maxLines: number,
): { spans: Span[]; next: number } {
  const lines: Span[] = [];
  const glue = 0.25 * size;
  const n = text.length;
  const code = measure.code ?? ((c: number) => measure(String.fromCharCode(c)));
  const widths = measure.widths ?? new Float64Array(0);
  let segments: WordSegments | null = null;
  const known = breaksAreKnown();
  let pos = from;
  while (pos < n && lines.length < maxLines) {
    const avail = lines.length === 0 ? width - indent : width;
    let w = 0;
    let i = pos;
    while (i < n) {
      const c = text.charCodeAt(i);
      const g = i > pos && glueCodes(text.charCodeAt(i - 1), c) ? glue : 0;
      let cw: number;
      if (c < 0xd800 || c > 0xdfff) {
        cw = widths[c] - 1;
        if (!(cw >= 0)) cw = code(c);
      } else cw = unitWidth(text, i, measure);
      if (w + g + cw > avail) break;
      w += g + cw;
      i += c < 0xd800 || c > 0xdbff ? 1 : glyphUnits(text, i);
    }
    if (i >= n) {
      lines.push({ start: pos, end: n, w });
      pos = n;
      break;
    }
    if (i > pos && known && knownBreakBefore(text, i)) {
      lines.push({ start: pos, end: i, w });
      pos = i;
      while (pos < n && SPACE.test(text[pos])) pos++;
      continue;
    }
    segments ??= wordSegments(text);
    const seg = segments.containing(i);
    const segStart = seg ? seg.index : i;
    // a line ending at its segment's start is a part of what fitted; one taking the whole segment may not fit
    if (segStart > pos) lines.push({ start: pos, end: segStart, w });
    else lines.push({ start: pos, end: seg ? Math.max(seg.index + seg.segment.length, i + 1) : i + glyphUnits(text, i) });
    const end = lines[lines.length - 1].end;
    pos = end;
    while (pos < n && SPACE.test(text[pos])) pos++;
  }
  return { spans: lines, next: pos };
}

/** How far below the width a filled line's sum must be to be taken as fitting without measuring it again. */
const FIT_MARGIN = 1e-6;

function splitOverlong(text: string, lines: Span[], width: number, indent: number, size: number, measure: Measure): Span[] {
  const out: Span[] = [];
  const glue = 0.25 * size;
  for (const line of lines) {
    // The block's first line is set after the indent: it gets the width less the indent.
    const first = out.length === 0 && line === lines[0];
    const limit = first ? width - indent : width;
    // the fill's sum is the natural width added up in another order: far enough below the limit, it fits
    if ((line.w !== undefined && line.w <= limit - FIT_MARGIN) || naturalWidth(text, line.start, line.end, size, measure) <= limit) {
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
  return kinsokuOwn(
    text,
    input.map((l) => ({ start: l.start, end: l.end, hyphens: l.hyphens?.slice(), grew: l.grew })),
    depth,
  );
}

/**
 * `kinsoku` on spans the caller owns, changed in place (a block's spans are made for its breaking alone);
 * the fill's widths are dropped, as the copies would drop them: a span may no longer hold what was summed.
 */
function kinsokuOwn(text: string, lines: Span[], depth: number): Span[] {
  const d = clampDepth(depth);
  for (const l of lines) if (l.w !== undefined) l.w = undefined;
  for (let pass = 0; pass < 6; pass++) {
    let moved = false;
    for (let i = 1; i < lines.length; i++) {
      const prev = lines[i - 1];
      const line = lines[i];
      for (let n = 0; n < d && line.start < line.end && isNoStart(text.charCodeAt(line.start)); n++) {
        // The previous line takes the mark (and any whitespace dropped between the two lines).
        prev.end = line.start + 1;
        line.start += 1;
        shiftHyphens(line, -1);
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
        shiftHyphens(next, by);
        if (line.hyphens) shiftHyphens(line, 0);
        moved = true;
      }
    }
    if (lines.some((l) => l.end <= l.start)) lines = lines.filter((l) => l.end > l.start);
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

/** Shared results are frozen in development, so a caller that changes one fails loudly (freezing costs in production). */
const shared = <T extends object>(o: T): T => (import.meta.env?.DEV ? Object.freeze(o) : o);

function freeze(text: string, spans: Span[], size: number, measure: Measure | null): readonly BrokenLine[] {
  const out: BrokenLine[] = new Array(spans.length);
  for (let k = 0; k < spans.length; k++) {
    const s = spans[k];
    const line: { text: string; start: number; width: number; chars: number; glue: boolean; hyphens?: readonly number[] } = {
      text: text.slice(s.start, s.end),
      start: s.start,
      width: Number.NaN,
      chars: 0,
      glue: false,
    };
    if (measure) line.width = naturalWidth(text, s.start, s.end, size, measure, line);
    else {
      line.chars = codePointCount(line.text);
      line.glue = lineHasGlue(line.text);
    }
    if (s.hyphens) line.hyphens = shared(s.hyphens.slice());
    out[k] = shared(line);
  }
  return shared(out);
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
  last = null;
}
