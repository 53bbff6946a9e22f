// Measuring text on a 2D canvas: cached string widths, glue between Chinese and Latin text, natural
// widths with a compressed final run of closing punctuation, and per-character offsets shared by the
// painter, hit testing and highlight rectangles. A surrogate pair is one glyph measured at its high half;
// the low half has no width, so offsets keep counting UTF-16 units.
import { LIMITS, HYPHEN } from "../messages";
import { glueCodes, glyphUnits, isCompressible, isPairTail } from "./chars";

export type Measure = ((s: string) => number) & {
  readonly font?: string;
  /** Width of one BMP code unit by its code (the hot path of layout). */
  readonly code?: (c: number) => number;
  /** The table behind `code`: width + 1 by code, 0 where not measured yet (read directly in hot loops). */
  readonly widths?: Float64Array;
};

/** The part of a 2D context that measuring needs. */
export interface MeasureContext {
  font: string;
  measureText(text: string): { width: number };
}

const widthTables = new Map<string, Map<string, number>>();
/** Per font, widths of single code units by code, stored plus one (0 = not measured yet); cleared with the string table. */
const codeTables = new Map<string, Float64Array>();
const naturalWidths = new Map<string, number>();
const fontSetByUs = new WeakMap<MeasureContext, string>();

function tableFor(font: string): Map<string, number> {
  let table = widthTables.get(font);
  if (!table) {
    if (widthTables.size > LIMITS.measureFonts) {
      widthTables.clear();
      codeTables.clear();
    }
    table = new Map();
    widthTables.set(font, table);
  }
  return table;
}

function remember(table: Map<string, number>, s: string, w: number): number {
  if (table.size > LIMITS.measureStrings) table.clear();
  table.set(s, w);
  return w;
}

/** The context this module set a font on last, and that font (the common case, checked first). */
let lastSet: { ctx: MeasureContext; font: string } | null = null;

/** Sets a context's font, skipping the assignment when this module already set that font. */
export function setFont(ctx: MeasureContext, font: string): void {
  if (lastSet && lastSet.ctx === ctx && lastSet.font === font) return;
  if (fontSetByUs.get(ctx) !== font) {
    ctx.font = font;
    fontSetByUs.set(ctx, font);
  }
  lastSet = { ctx, font };
}

/** The font a context was last given through `setFont`, else what the context reports. */
export function fontOf(ctx: MeasureContext): string {
  return fontSetByUs.get(ctx) ?? ctx.font;
}

/** A measuring function for the context's current font, whichever it is at each call. */
export function makeMeasurer(ctx: MeasureContext): Measure {
  return (s: string) => {
    const font = ctx.font;
    const table = tableFor(font);
    const hit = table.get(s);
    return hit !== undefined ? hit : remember(table, s, ctx.measureText(s).width);
  };
}

/** Measuring functions made per context and font, reused while their tables stay the current ones. */
const measurers = new WeakMap<MeasureContext, Map<string, Measure & { table: Map<string, number> }>>();

/** A measuring function bound to one font; the context is switched to it only when a string is new. */
export function measurerFor(ctx: MeasureContext, font: string): Measure {
  const table = tableFor(font);
  let codes = codeTables.get(font);
  if (!codes) codeTables.set(font, (codes = new Float64Array(65536)));
  let made = measurers.get(ctx);
  if (!made) measurers.set(ctx, (made = new Map()));
  const known = made.get(font);
  if (known && known.table === table && known.widths === codes) return known;
  if (made.size > LIMITS.measureFonts) made.clear();
  const fn = (s: string) => {
    const hit = table.get(s);
    if (hit !== undefined) return hit;
    setFont(ctx, font);
    return remember(table, s, ctx.measureText(s).width);
  };
  const widths = codes;
  const code = (c: number) => {
    const w = widths[c];
    if (w > 0) return w - 1;
    setFont(ctx, font);
    const m = ctx.measureText(String.fromCharCode(c)).width;
    widths[c] = m + 1;
    return m;
  };
  const measure = Object.assign(fn, { font, code, widths, table });
  made.set(font, measure);
  return measure;
}

export function glueBetween(a: string | undefined, b: string | undefined): number {
  if (!a || !b) return 0;
  return glueCodes(a.charCodeAt(a.length - 1), b.charCodeAt(0));
}

export function lineHasGlue(text: string): boolean {
  for (let i = 1; i < text.length; i++) if (glueCodes(text.charCodeAt(i - 1), text.charCodeAt(i))) return true;
  return false;
}

/** Start of the final run of compressible closing punctuation. */
function finalRunStart(text: string): number {
  let i = text.length;
  while (i > 0 && isCompressible(text.charCodeAt(i - 1))) i--;
  return i;
}

/** Width of the glyph at i: the pair for a high surrogate, 0 for the low half of a pair. */
export function unitWidth(text: string, i: number, measure: Measure): number {
  const c = text.charCodeAt(i);
  if (c >= 0xd800 && c <= 0xdfff) {
    if (isPairTail(text, i)) return 0;
    const n = glyphUnits(text, i);
    return measure(text.slice(i, i + n));
  }
  return measure.code ? measure.code(c) : measure(text[i]);
}

/** What measuring a line also finds: its glyphs (a surrogate pair counts once) and whether it has glue. */
export interface LineFacts {
  chars: number;
  glue: boolean;
}

/** Natural width of text[start, end) without slicing it (no cache); `facts`, when given, is filled in too. */
export function naturalWidth(text: string, start: number, end: number, size: number, measure: Measure, facts?: LineFacts): number {
  let run = end;
  while (run > start && isCompressible(text.charCodeAt(run - 1))) run--;
  const glue = 0.25 * size;
  const half = 0.5 * size;
  const widths = measure.widths;
  let sum = 0;
  let prev = -1;
  let glued = false;
  let tails = 0;
  for (let i = start; i < end; i++) {
    const c = text.charCodeAt(i);
    if (prev >= 0 && glueCodes(prev, c)) {
      sum += glue;
      glued = true;
    }
    prev = c;
    let w = widths && (c < 0xd800 || c > 0xdfff) ? widths[c] - 1 : -1;
    if (w < 0) {
      w = unitWidth(text, i, measure);
      if (i > start && isPairTail(text, i)) tails++;
    }
    sum += i >= run && w > half ? half : w;
  }
  if (facts) {
    facts.chars = end - start - tails;
    facts.glue = glued;
  }
  return sum;
}

/** Natural width: single glyphs plus glue; the final run of closing punctuation at most half size each. */
export function textWidth(text: string, size: number, measure: Measure): number {
  const key = measure.font !== undefined ? `${measure.font}\u0001${size}\u0001${text}` : null;
  if (key !== null) {
    const hit = naturalWidths.get(key);
    if (hit !== undefined) return hit;
  }
  const sum = naturalWidth(text, 0, text.length, size, measure);
  if (key !== null && naturalWidths.size < LIMITS.naturalWidths) naturalWidths.set(key, sum);
  return sum;
}

/**
 * Positions of every character boundary (length + 1 entries). Spacing follows every glyph, the last
 * included; a hyphen's width follows each character listed in `hyphens`.
 */
export function charOffsets(
  text: string,
  size: number,
  measure: Measure,
  spacing = 0,
  hyphens?: readonly number[],
): number[] {
  return charBoxes(text, size, measure, spacing, hyphens).offsets;
}

/** `charOffsets` together with each character's drawn width (0 for the low half of a pair). */
export function charBoxes(
  text: string,
  size: number,
  measure: Measure,
  spacing = 0,
  hyphens?: readonly number[],
): { offsets: number[]; widths: number[] } {
  const offsets = new Array<number>(text.length + 1);
  const widths = new Array<number>(text.length);
  const run = finalRunStart(text);
  const glue = 0.25 * size;
  const half = 0.5 * size;
  const hyph = hyphens && hyphens.length ? new Set(hyphens) : null;
  const hyphenWidth = hyph ? measure(HYPHEN) : 0;
  let pos = 0;
  for (let i = 0; i < text.length; i++) {
    if (i > 0 && glueCodes(text.charCodeAt(i - 1), text.charCodeAt(i))) pos += glue;
    offsets[i] = pos;
    if (isPairTail(text, i)) {
      widths[i] = 0;
      continue;
    }
    const w = unitWidth(text, i, measure);
    widths[i] = i >= run && w > half ? half : w;
    pos += widths[i] + spacing;
    if (hyph?.has(i)) pos += hyphenWidth;
  }
  offsets[text.length] = pos;
  return { offsets, widths };
}

/** Empties the measuring caches (tests, and a font change that invalidates widths). */
export function clearMeasureCaches(): void {
  widthTables.clear();
  codeTables.clear();
  naturalWidths.clear();
}

/** Fonts held by the measured-width table (for tests of its bound). */
export const measuredFontCount = () => widthTables.size;
