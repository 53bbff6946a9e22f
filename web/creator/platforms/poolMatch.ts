// Matching a sentence the model returned back to the book's quote pool, so that images and cards only
// ever show sentences the pool really holds.
import type { PoolQuote } from "../assets/types";

const QUOTE_NOISE = /[\s「」『』'"‘’“”]/g;

/** The text without whitespace, corner brackets and quotation marks. */
export function quoteKey(text: string): string {
  return text.replace(QUOTE_NOISE, "");
}

/**
 * The exact pool text a sentence stands for: an equal key, else (for keys of 8 or more) the first pool
 * quote whose key contains it; keys under 6 never resolve.
 */
export function resolvePoolQuote(sentence: string, pool: readonly PoolQuote[]): string | null {
  const key = quoteKey(sentence);
  if (key.length < 6) return null;
  const keyed = pool.map((q) => ({ text: q.text, key: quoteKey(q.text) }));
  const equal = keyed.find((q) => q.key === key);
  if (equal) return equal.text;
  if (key.length < 8) return null;
  return keyed.find((q) => q.key.includes(key))?.text ?? null;
}

/** The pool quotes whose first ten characters occur in one of the used sentences; the whole pool when none. */
export function usedPoolTexts(used: unknown, pool: readonly PoolQuote[]): string[] {
  const sentences = Array.isArray(used) ? used.filter((u): u is string => typeof u === "string") : [];
  const hits = pool.filter((q) => sentences.some((s) => s.includes(q.text.slice(0, 10))));
  return (hits.length ? hits : pool).map((q) => q.text);
}
