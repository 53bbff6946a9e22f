// The book's sentences as an argument: which quotes take part, which read like a claim, which belong to the
// same argument, and which support a given one.
import type { AssetQuote, BookAssets } from "../assets/types";
import { bigramOverlap } from "../books";

/** The verbatim, non-empty quotes, highest score first. */
export const rankedQuotes = (assets: Pick<BookAssets, "quotes"> | null | undefined): AssetQuote[] =>
  (assets?.quotes ?? []).filter((q) => q.verbatim && (q.text ?? "").trim()).sort((a, b) => (b.score?.total ?? 0) - (a.score?.total ?? 0));

const CLAIM_WORDS = ["是", "要", "应", "不", "别", "才", "最", "本质", "其实", "关键", "因为", "所以", "等于", "意味着", "需要"];

/** A short sentence that states something. */
export function looksLikeClaim(text: string): boolean {
  const t = (text ?? "").trim();
  if (t.length < 6 || t.length > 30) return false;
  return /[。！？]$/.test(t) || CLAIM_WORDS.some((w) => t.includes(w));
}

const DIGITS: Record<string, number> = { 零: 0, 〇: 0, 一: 1, 二: 2, 两: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9 };

/** The value of a Chinese numeral up to the hundreds (十二 12, 二十 20, 二十三 23, 一百零五 105). */
function chineseNumber(run: string): number | null {
  let total = 0;
  let digit = -1;
  for (const c of run) {
    if (c in DIGITS) digit = DIGITS[c];
    else if (c === "十" || c === "百") {
      total += (digit < 0 ? 1 : digit) * (c === "十" ? 10 : 100);
      digit = -1;
    } else return null;
  }
  if (digit > 0) total += digit;
  return total > 0 ? total : null;
}

/** The chapter number in a label: its first Arabic digits, else its Chinese numeral; null when none. */
export function chapterNumber(label: string): number | null {
  const s = label ?? "";
  const arabic = /\d+/.exec(s);
  if (arabic) return Number(arabic[0]);
  const run = /第([零〇一二两三四五六七八九十百]+)/.exec(s) ?? /([零〇一二两三四五六七八九十百]+)/.exec(s);
  return run ? chineseNumber(run[1]) : null;
}

/** Two quotes of the same argument: the same chapter number, or three content bigrams shared. */
export function sameArgument(a: Pick<AssetQuote, "text" | "chapter">, b: Pick<AssetQuote, "text" | "chapter">): boolean {
  const na = chapterNumber(a.chapter);
  const nb = chapterNumber(b.chapter);
  if (na !== null && na === nb) return true;
  return bigramOverlap(a.text, b.text) >= 3;
}

/** The other ranked quotes of the quote's argument, the closest first. */
export function supportersOf(quote: AssetQuote, ranked: AssetQuote[]): AssetQuote[] {
  const weight = (o: AssetQuote) => 10 * bigramOverlap(quote.text, o.text) + 0.05 * (o.score?.total ?? 0);
  return ranked
    .filter((o) => o !== quote && sameArgument(quote, o))
    .map((o) => ({ o, w: weight(o) }))
    .sort((x, y) => y.w - x.w)
    .map((x) => x.o);
}
