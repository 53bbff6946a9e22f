// Choosing a font size for a card text: the first of a descending list of sizes whose lines fit a box.
import { lineHeightOf } from "./cardTables";
import { breakCardLinesGreedy, optimalBreaks, wrapByChars } from "./cardBreak";
import { mixedTextWidth, type CardContext } from "./mixedText";
import { splitSentences } from "./cardText";

export interface FittedText {
  lines: string[];
  size: number;
  lineHeight: number;
}

export type CardBreaker = (ctx: CardContext, text: string, maxW: number) => string[];

export function fitTextBox(
  ctx: CardContext,
  text: string,
  maxW: number,
  maxH: number,
  sizes: readonly number[],
  family: string,
  breaker: CardBreaker = wrapByChars,
  weight = 600,
): FittedText {
  let result: FittedText = { lines: [], size: sizes[sizes.length - 1], lineHeight: lineHeightOf(sizes[sizes.length - 1]) };
  for (const size of sizes) {
    ctx.font = `${weight} ${size}px ${family}`;
    const lineHeight = lineHeightOf(size);
    result = { lines: breaker(ctx, text, maxW), size, lineHeight };
    if (result.lines.length * lineHeight <= maxH) return result;
  }
  return result;
}

interface Trial extends FittedText {
  glue: number;
  fits: boolean;
}

/** Fitted with the minimum-cost breaker, preferring fewer lines and less glue at slightly smaller sizes. */
export function fitQuoteText(ctx: CardContext, text: string, maxW: number, maxH: number, sizes: readonly number[], family: string): FittedText {
  const trials: Trial[] = sizes.map((size) => {
    ctx.font = `600 ${size}px ${family}`;
    const lineHeight = lineHeightOf(size);
    const best = optimalBreaks(ctx, text, maxW);
    const lines = best ? best.lines : breakCardLinesGreedy(ctx, text, maxW);
    return { lines, size, lineHeight, glue: best ? best.glue : 0, fits: lines.length * lineHeight <= maxH };
  });
  let k = trials.findIndex((t) => t.fits);
  if (k < 0) k = trials.length - 1;
  for (let i = k + 1; i <= k + 3 && i < trials.length; i++) {
    const t = trials[i];
    if (t.fits && t.lines.length < trials[k].lines.length && t.glue <= trials[k].glue) {
      k = i;
      break;
    }
  }
  while (trials[k].glue > 0) {
    let next = -1;
    for (let i = k + 1; i <= k + 8 && i < trials.length; i++) {
      const t = trials[i];
      if (t.fits && t.glue < trials[k].glue && t.lines.length <= trials[k].lines.length + 1) {
        next = i;
        break;
      }
    }
    if (next < 0) break;
    k = next;
  }
  const { lines, size, lineHeight } = trials[k];
  return { lines, size, lineHeight };
}

/** One sentence or clause a line, at the first size where every piece fits; null when that cannot be. */
export function fitSentenceLines(ctx: CardContext, text: string, maxW: number, maxH: number, sizes: readonly number[], family: string): FittedText | null {
  if (splitSentences(text).length < 2) return null;
  const pieces = splitSentences(text, true);
  if (pieces.length < 2 || pieces.length > 6) return null;
  for (const size of sizes) {
    const font = `600 ${size}px ${family}`;
    ctx.font = font;
    const lineHeight = lineHeightOf(size);
    if (pieces.length * lineHeight <= maxH && pieces.every((p) => mixedTextWidth(ctx, p, font) <= maxW)) return { lines: pieces, size, lineHeight };
  }
  return null;
}
