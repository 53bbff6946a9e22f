// Texts of the knowledge cards: the rhetorical lead of a pain point, clauses grouped into lines, the fitted
// pain text, and a chapter's label split from the rest of its title.
import { breakCardLinesOptimal } from "./cardBreak";
import type { FittedText } from "./cardFit";
import { splitSentences } from "./cardText";
import { mixedTextWidth, type CardContext } from "./mixedText";

const LEADS = ["你是不是也这样", "你有没有过", "你有没有", "你是不是", "你是否", "你以为", "想想看", "有没有想过"];
const LEAD = new RegExp(`^(?:${LEADS.join("|")})[：:，,]?`);

/** The rhetorical lead at the start of a text (with its ：or ，) and the rest; lead "" when there is none. */
export function splitLead(text: string): { lead: string; rest: string } {
  const t = (text ?? "").trim();
  const m = LEAD.exec(t);
  return m ? { lead: m[0], rest: t.slice(m[0].length).trim() } : { lead: "", rest: t };
}

/**
 * The lead alone on its line, then the clauses of the rest one a line, at the context's font within maxW;
 * while there are more than maxLines lines, the adjacent pair of clauses narrowest together that still fits
 * is merged. Null with fewer than two clauses, a clause too wide, or no pair left to merge.
 */
export function groupClauses(ctx: CardContext, text: string, maxW: number, maxLines: number): string[] | null {
  const { lead, rest } = splitLead(text);
  const pieces = splitSentences(rest, true);
  if (pieces.length < 2) return null;
  const limit = 0.995 * maxW;
  const width = (s: string) => mixedTextWidth(ctx, s);
  if ((lead && width(lead) > limit) || pieces.some((p) => width(p) > limit)) return null;
  const room = maxLines - (lead ? 1 : 0);
  while (pieces.length > room) {
    let best = -1;
    let bestW = Infinity;
    for (let i = 0; i + 1 < pieces.length; i++) {
      const w = width(pieces[i] + pieces[i + 1]);
      if (w <= limit && w < bestW) [best, bestW] = [i, w];
    }
    if (best < 0) return null;
    pieces.splice(best, 2, pieces[best] + pieces[best + 1]);
  }
  return lead ? [lead, ...pieces] : pieces;
}

/**
 * A pain point's lines and size: with a lead or several clauses, the first size where the grouped clauses
 * take at most maxLines; else the first size where the minimum-cost breaker does; else the last size's lines
 * cut to maxLines, the last ending in "…". Lines are 1.5 sizes apart.
 */
export function fitPainText(ctx: CardContext, text: string, maxW: number, sizes: readonly number[], maxLines: number, family: string, weight = 600): FittedText {
  const fontOf = (size: number) => `${weight} ${size}px ${family}`;
  const result = (lines: string[], size: number): FittedText => ({ lines, size, lineHeight: Math.round(1.5 * size) });
  const t = (text ?? "").trim();
  if (splitLead(t).lead || splitSentences(t, true).length >= 2)
    for (const size of sizes) {
      ctx.font = fontOf(size);
      const lines = groupClauses(ctx, t, maxW, maxLines);
      if (lines && lines.length <= maxLines) return result(lines, size);
    }
  let lines: string[] = [];
  for (const size of sizes) {
    ctx.font = fontOf(size);
    lines = breakCardLinesOptimal(ctx, t, maxW);
    if (lines.length <= maxLines) return result(lines, size);
  }
  const last = sizes[sizes.length - 1];
  const cut = lines.slice(0, maxLines);
  cut[cut.length - 1] = cut[cut.length - 1].replace(/[，、；：,;:]+$/, "") + "…";
  return result(cut, last);
}

const CHAPTER_HEAD = /^(第\s*[0-9０-９零一二三四五六七八九十百千两]+\s*[章节篇部回]|序言|前言|后记|结语|引言|楔子)(?:[·、,，:：\-—\s]+)?/;

/** A chapter's label (第 12 章, 序言, …) and the rest of its title; without a label, all of it is the label. */
export function chapterLabelParts(chapter: string): { label: string; rest: string } {
  const t = (chapter ?? "").replace(/\s+/g, " ").trim();
  const m = CHAPTER_HEAD.exec(t);
  if (!m) return { label: t, rest: "" };
  let label = m[1].replace(/\s+/g, "");
  label = label.replace(/^第(\d+)([章节篇部回])$/, "第 $1 $2");
  return { label, rest: t.slice(m[0].length).trim() };
}
