// Reading across the cached analyses: the quote search and the themed reading list.
import type { AssetQuote } from "../../creator";
import { allCachedAnalyses } from "./store";
import type { BookAnalysis } from "./types";

export interface QuoteHit {
  bookId: string;
  bookTitle: string;
  quote: AssetQuote;
  score: number;
}

const scoredQuotes = (a: BookAnalysis): AssetQuote[] => (Array.isArray(a.assets?.quotes) ? a.assets.quotes : []);
const qualityOf = (q: AssetQuote) => (typeof q?.score?.total === "number" && Number.isFinite(q.score.total) ? q.score.total : 0);

/** How well a quote's text matches every term: 40 for a term at its start, down to 10 from position 30 on; null when a term is missing. */
export function termScore(text: string, terms: string[]): number | null {
  let score = 0;
  for (const term of terms) {
    const at = text.indexOf(term);
    if (at < 0) return null;
    score += 40 - Math.min(30, at);
  }
  return score;
}

/** The scored quotes of all cached analyses that hold every word of the query, best first. */
export function searchCachedQuotes(query: string, limit = 30): QuoteHit[] {
  const terms = String(query ?? "").trim().split(/\s+/).filter(Boolean);
  if (terms.length === 0) return [];
  const hits: QuoteHit[] = [];
  for (const a of allCachedAnalyses()) {
    for (const quote of scoredQuotes(a)) {
      let score = termScore(String(quote?.text ?? ""), terms);
      if (score === null) continue;
      if (score > 0) score += 2 * qualityOf(quote);
      hits.push({ bookId: a.bookId, bookTitle: a.bookTitle, quote, score });
    }
  }
  return hits.sort((x, y) => y.score - x.score).slice(0, Math.max(0, limit));
}

function bestQuote(a: BookAnalysis): AssetQuote | null {
  let best: AssetQuote | null = null;
  for (const q of scoredQuotes(a)) if (!best || qualityOf(q) > qualityOf(best)) best = q;
  return best;
}

const blockQuote = (text: string) =>
  text
    .trim()
    .split(/\r?\n/)
    .map((line) => `> ${line}`)
    .join("\n");

/** A Markdown reading list of the given books, from their cached analyses in index order. */
export function buildThemeBookList(bookIds: string[], title: string, intro: string): string {
  const wanted = new Set(bookIds);
  const blocks: string[] = [`# ${String(title ?? "").trim() || "我的主题书单"}`];
  const lead = String(intro ?? "").trim();
  if (lead) blocks.push(lead);
  let n = 0;
  for (const a of allCachedAnalyses()) {
    if (!wanted.has(a.bookId)) continue;
    blocks.push(`## ${++n}. 《${a.bookTitle}》`);
    const thesis = String(a.assets.coordinate?.thesis ?? "").trim();
    if (thesis) blocks.push(thesis);
    const quote = bestQuote(a);
    if (quote) {
      blocks.push(blockQuote(String(quote.text ?? "")));
      blocks.push(`一句话：${String(a.assets.coordinate?.domain ?? "").trim() || "值得一读"}`);
    }
  }
  blocks.push("---", "（书单由 Quillmar 拆书资产自动生成，可在发布日历里排期）");
  return blocks.join("\n\n");
}
