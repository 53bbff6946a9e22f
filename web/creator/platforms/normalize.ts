// Whatever the model returned, turned into a copy that keeps the platform's limits and only the book's
// real quotes: missing parts come from the quote pool and the book title, cards and digests whose
// sentences are not pool sentences are dropped.
import type { PoolQuote } from "../assets/types";
import { bareTag, MAX_TAGS, withBrandTag } from "./brandTag";
import { normalizeCardSeed } from "./cardSeed";
import { resolvePoolQuote, usedPoolTexts } from "./poolMatch";
import { isReplyObject, str, type ReplyObject } from "./reply";
import type { Copy, CopyCard, CopyDigest } from "./types";

/** The length a fallback title is cut to. */
const FALLBACK_TITLE = 20;
const CARD_LIMIT = 3;
const SENTENCE_END = /[。！？\n；…]/;

const noSpace = (v: unknown) => str(v).replace(/\s+/g, "");

/** The first `n` UTF-16 units, one less when the cut would split a surrogate pair. */
export function cutUnits(text: string, n: number): string {
  const head = text.slice(0, n);
  return /[\uD800-\uDBFF]$/.test(head) && head.length < text.length ? head.slice(0, -1) : head;
}

/** A null or non-object reply reads as an empty one. */
export const replyObject = (reply: unknown): ReplyObject => (isReplyObject(reply) ? reply : {});

/** The first pool quote up to its first pause, or the book title; at most 20 characters. */
export function fallbackTitle(bookTitle: string, pool: readonly PoolQuote[]): string {
  const first = pool[0]?.text;
  if (first === undefined) return cutUnits(bookTitle, FALLBACK_TITLE);
  return cutUnits(first.split(/[，。！？,.]/)[0], FALLBACK_TITLE);
}

/** The reply's title, or the fallback title, cut to `limit`. */
export function copyTitle(reply: ReplyObject, bookTitle: string, pool: readonly PoolQuote[], limit: number): string {
  return cutUnits(str(reply.title) || fallbackTitle(bookTitle, pool), limit);
}

/** A text over `limit` cut just after the last sentence end inside the limit, or at the limit. */
export function cutAtSentenceEnd(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const head = cutUnits(text, limit);
  for (let i = head.length - 1; i >= 0; i--) if (SENTENCE_END.test(head[i])) return head.slice(0, i + 1);
  return head;
}

/** Every pool quote in 「」 with its chapter below, the quotes a blank line apart. */
export function poolBody(pool: readonly PoolQuote[]): string {
  return pool.map((q) => `「${q.text}」\n—— ${q.chapter}`).join("\n\n");
}

/** The reply's tags without "#", of 1 to `maxLen` characters, the first `count`. */
export function replyTags(tags: unknown, maxLen: number, count: number): string[] {
  if (!Array.isArray(tags)) return [];
  return tags
    .filter((t): t is string => typeof t === "string")
    .map(bareTag)
    .filter((t) => t.length >= 1 && t.length <= maxLen)
    .slice(0, count);
}

function cardsOf(value: unknown, pool: readonly PoolQuote[]): CopyCard[] {
  const cards: CopyCard[] = [];
  for (const raw of Array.isArray(value) ? value : []) {
    if (!isReplyObject(raw)) continue;
    const quote = resolvePoolQuote(str(raw.quote), pool);
    const headline = noSpace(raw.headline);
    const note = noSpace(raw.note);
    if (!quote || headline.length < 4 || note.length < 8) continue;
    if (cards.some((c) => c.quote === quote)) continue;
    cards.push({ headline, quote, note });
    if (cards.length === CARD_LIMIT) break;
  }
  return cards;
}

function digestOf(value: unknown, pool: readonly PoolQuote[]): CopyDigest | undefined {
  if (!isReplyObject(value)) return undefined;
  const quote = resolvePoolQuote(str(value.quote), pool);
  const note = noSpace(value.note);
  return quote && note.length >= 90 ? { quote, note } : undefined;
}

export function normalizeCopy(
  reply: unknown,
  bookTitle: string,
  pool: readonly PoolQuote[],
  titleMax: number,
  bodyMax: number,
  defaultTags: readonly string[],
): Copy {
  const r = replyObject(reply);
  const tags = replyTags(r.tags, 14, MAX_TAGS);
  const copy: Copy = {
    title: copyTitle(r, bookTitle, pool, titleMax),
    body: cutAtSentenceEnd(str(r.body) || poolBody(pool), bodyMax),
    tags: withBrandTag(tags.length ? tags : defaultTags),
    quotes: usedPoolTexts(r.usedQuotes, pool),
  };
  const cards = cardsOf(r.cards, pool);
  if (cards.length) copy.cards = cards;
  const digest = digestOf(r.digest, pool);
  if (digest) copy.digest = digest;
  const seed = normalizeCardSeed(r.card_seed);
  if (seed) copy.cardSeed = seed;
  return copy;
}
