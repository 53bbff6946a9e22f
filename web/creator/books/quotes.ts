// The book's quote pool: sentences copied from the book in the breakdown's 原句摘录 sections, or, when
// the breakdown copied none, the chapters' thesis sentences as paraphrases.
import type { PoolQuote, QuoteLevel } from "../assets/types";
import { chapterName, extractSection, type BreakdownChapter } from "./breakdown";

export const QUOTE_POOL_LIMIT = 9;
const MIN_QUOTE = 10;
const VERBATIM_MAX = 80;
const PARAPHRASE_MAX = 60;

const LEADING_NOISE = /^[-*•·\d.、)\s「"']+/;
const CHAPTER_TAG = /\s*\[(?:本章|第)[^\]]*[·•][^\]]*\]$/;
const TRAILING_NOISE = /[」"']+$/;
const DEFINITION = /^(?:指|是指|指的是|此处特指|所谓|意指|泛指)/;
const KEY_LEAD = /^[，。！？、；：（）()"']/;
const QUOTED_LINE = /^\s*(?:[-*•·]\s*)?["“]([^"”]*)["”]/;
const BULLETED_LINE = /^\s*(?:[-*•·]|\d{1,2}[.、)])/;

/** The level label of a quote's score total. */
export function quoteLevel(total: number): QuoteLevel {
  if (total >= 9) return "神句";
  if (total >= 6) return "优质";
  if (total >= 3) return "可用";
  return "普通";
}

/** Two quotes are the same when their keys match: no whitespace, one leading punctuation mark dropped. */
export function poolKey(text: string): string {
  return text.replace(/\s+/g, "").replace(KEY_LEAD, "");
}

export function cleanCandidate(raw: string): string {
  return raw
    .replace(/\s+/g, " ")
    .trim()
    .replace(LEADING_NOISE, "")
    .replace(CHAPTER_TAG, "")
    .replace(TRAILING_NOISE, "")
    .trim();
}

class Pool {
  readonly quotes: PoolQuote[] = [];
  private readonly keys = new Set<string>();
  constructor(readonly limit: number) {}

  get full(): boolean {
    return this.quotes.length >= this.limit;
  }

  add(raw: string, ch: BreakdownChapter, verbatim: boolean, max: number): void {
    const text = cleanCandidate(raw);
    if (text.length < MIN_QUOTE || text.length > max || DEFINITION.test(text)) return;
    const key = poolKey(text);
    if (this.keys.has(key)) return;
    this.keys.add(key);
    this.quotes.push({ text, chapter: chapterName(ch), chapterNo: ch.idx + 1, verbatim });
  }
}

/** The sentence a 原句摘录 line offers: the inside of its quotation marks, or the whole bulleted line. */
function excerptOf(line: string): string | null {
  const quoted = QUOTED_LINE.exec(line);
  if (quoted) return quoted[1].trim().length >= MIN_QUOTE ? quoted[1] : null;
  return BULLETED_LINE.test(line) ? line : null;
}

export function pickQuotes(chapters: readonly BreakdownChapter[], limit = QUOTE_POOL_LIMIT): PoolQuote[] {
  const pool = new Pool(limit);
  for (const ch of chapters) {
    for (const line of extractSection(ch.content, "原句摘录").split("\n")) {
      const excerpt = excerptOf(line);
      if (excerpt !== null) pool.add(excerpt, ch, true, VERBATIM_MAX);
      if (pool.full) return pool.quotes;
    }
  }
  if (pool.quotes.length) return pool.quotes;
  for (const ch of chapters) {
    const thesis = extractSection(ch.content, "本章论点").replace(/\s+/g, "");
    for (const piece of thesis.split(/(?<=[。！？!?])/)) {
      pool.add(piece, ch, false, PARAPHRASE_MAX);
      if (pool.full) return pool.quotes;
    }
  }
  return pool.quotes;
}
