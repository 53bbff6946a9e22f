// Chinese text with Latin words and digits on cards: Latin runs are set in the Latin font a little larger,
// a space advances a fixed fraction of the size. Widths are summed per character from a cache per font.
import { LATIN_CARD_FONT } from "./cardTables";

/** The 2D context calls the card code uses (a fake one in tests). */
export type CardContext = Pick<CanvasRenderingContext2D, "font" | "measureText" | "fillText"> &
  Partial<Pick<CanvasRenderingContext2D, "textAlign" | "textBaseline">>;

export type RunKind = "space" | "latin" | "other";

const classOf = (c: string): RunKind => (/\s/.test(c) ? "space" : /[A-Za-z0-9]/.test(c) ? "latin" : "other");

/** Runs of spaces, Latin letters and digits, and other characters. */
export function splitScriptRuns(text: string): { text: string; kind: RunKind }[] {
  const out: { text: string; kind: RunKind }[] = [];
  for (const c of Array.from(text)) {
    const kind = classOf(c);
    const last = out[out.length - 1];
    if (last && last.kind === kind) last.text += c;
    else out.push({ text: c, kind });
  }
  return out;
}

/** Size (first "{n}px", default 40) and weight (first three-digit number, "bold" or "normal", default "400"). */
export function parseFontSpec(font: string): { size: number; weight: string } {
  const size = /(\d+(?:\.\d+)?)px/.exec(font);
  const weight = /\b(\d{3})\b|\b(bold|normal) /.exec(font);
  return { size: size ? Number(size[1]) : 40, weight: weight ? (weight[1] ?? weight[2]) : "400" };
}

export const LATIN_SCALE = 1.08;
export const SPACE_ADVANCE = 0.26;

const latinFontOf = (font: string, latinFont = LATIN_CARD_FONT) => {
  const { size, weight } = parseFontSpec(font);
  return `${weight} ${Math.round(size * LATIN_SCALE * 100) / 100}px ${latinFont}`;
};

const widthCache = new Map<string, Map<string, number>>();

function charWidth(ctx: CardContext, font: string, c: string): number {
  let table = widthCache.get(font);
  if (!table) {
    if (widthCache.size > 64) widthCache.clear();
    widthCache.set(font, (table = new Map()));
  }
  let w = table.get(c);
  if (w === undefined) {
    ctx.font = font;
    w = ctx.measureText(c).width;
    table.set(c, w);
  }
  return w;
}

/** The advance of every character (code point) of a text set with `font` the way `drawMixedText` sets it. */
export function charAdvances(ctx: CardContext, text: string, font = ctx.font, latinFont = LATIN_CARD_FONT): number[] {
  const saved = ctx.font;
  const { size } = parseFontSpec(font);
  const latin = latinFontOf(font, latinFont);
  const out = Array.from(text).map((c) => {
    const kind = classOf(c);
    return kind === "space" ? SPACE_ADVANCE * size : charWidth(ctx, kind === "latin" ? latin : font, c);
  });
  ctx.font = saved;
  return out;
}

/** The width `drawMixedText` would advance for a text. */
export function mixedTextWidth(ctx: CardContext, text: string, font = ctx.font, latinFont = LATIN_CARD_FONT): number {
  return charAdvances(ctx, text, font, latinFont).reduce((a, b) => a + b, 0);
}

/** Draws a text run by run from (x, y); returns the x after it. The context's font is restored. */
export function drawMixedText(ctx: CardContext, text: string, x: number, y: number): number {
  const font = ctx.font;
  const { size } = parseFontSpec(font);
  const latin = latinFontOf(font);
  for (const run of splitScriptRuns(text)) {
    if (run.kind === "space") {
      x += SPACE_ADVANCE * size * Array.from(run.text).length;
      continue;
    }
    ctx.font = run.kind === "latin" ? latin : font;
    ctx.fillText(run.text, x, y);
    x += ctx.measureText(run.text).width;
  }
  ctx.font = font;
  return x;
}
