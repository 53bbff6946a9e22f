// Making review cards: new card records, the seeds taken from a book's cached analysis, and the merge rule
// that keeps the user's cards when cards are made again or imported.
import { safeFileName } from "../../../host/save";
import type { ReviewCard, ReviewCardKind } from "../../../store/records";
import { START_EASE } from "./schedule";

/** At most this many cards are made from a book's analysis. */
export const MAX_ASSET_CARDS = 30;
/** The model is asked for this many cards. */
export const MODEL_CARD_COUNT = 20;

export interface CardSeed {
  front: string;
  back: string;
}

const base36Tail = (n: number) => Array.from({ length: n }, () => Math.floor(Math.random() * 36).toString(36)).join("");

/** "rc_" (or "rc_ai_") + time in base 36 + "_" + five random base-36 characters. */
export function newCardId(prefix: "rc_" | "rc_ai_", now = Date.now()): string {
  return prefix + now.toString(36) + "_" + base36Tail(5);
}

export const manualCardId = (now = Date.now()) => "rc_manual_" + now.toString(36);

/** The tag of the cards made for a book: its title as a file name. */
export const bookCardTag = (bookTitle: string) => safeFileName(bookTitle);

export interface NewCardFields {
  id: string;
  bookId: string;
  bookTitle: string;
  front: string;
  back: string;
  kind?: ReviewCardKind;
  origin: ReviewCard["origin"];
  now: number;
}

/** A card due at once, never reviewed. */
export function newCard({ id, bookId, bookTitle, front, back, kind = "qa", origin, now }: NewCardFields): ReviewCard {
  return {
    id,
    bookId,
    kind,
    front,
    back,
    tags: [bookCardTag(bookTitle)],
    origin,
    createdAt: now,
    updatedAt: now,
    dueAt: now,
    intervalDays: 0,
    ease: START_EASE,
    reps: 0,
    lapses: 0,
  };
}

/**
 * Card records of model or analysis seeds, origin "ai". A seed asking what one of the book's cards already
 * asks takes that card's id, so that making cards again updates it (unless the user changed it) instead of
 * adding the same question twice.
 */
export function cardsFromSeeds(
  seeds: readonly CardSeed[],
  bookId: string,
  bookTitle: string,
  prefix: "rc_" | "rc_ai_",
  existing: readonly ReviewCard[] = [],
  now = Date.now(),
): ReviewCard[] {
  const known = new Map(existing.map((c) => [c.front, c.id]));
  return seeds.map((s) => newCard({ id: known.get(s.front) ?? newCardId(prefix, now), bookId, bookTitle, front: s.front, back: s.back, origin: "ai", now }));
}

export interface MergeResult {
  cards: ReviewCard[];
  added: number;
  removedStale: number;
}

/**
 * Incoming cards replace nothing the user changed: a known card keeps its texts once edited and its tags
 * unless it had none, and takes the incoming confidence. Earlier cards not in the new set stay when they
 * are the model's or the user's; cards of no known origin are dropped.
 */
export function mergeCards(existing: readonly ReviewCard[], incoming: readonly ReviewCard[]): MergeResult {
  const byId = new Map(existing.map((c) => [c.id, c]));
  const cards: ReviewCard[] = [];
  let added = 0;
  for (const card of incoming) {
    const old = byId.get(card.id);
    if (!old) {
      cards.push(card);
      added++;
      continue;
    }
    const untouched = old.updatedAt <= old.createdAt;
    cards.push({
      ...old,
      ...(untouched ? { front: card.front, back: card.back, hint: card.hint } : {}),
      confidence: card.confidence,
      tags: old.tags.length ? old.tags : card.tags,
    });
    byId.delete(card.id);
  }
  let removedStale = 0;
  for (const old of byId.values()) {
    if (old.origin === "manual" || old.origin === "ai") cards.push(old);
    else removedStale++;
  }
  return { cards, added, removedStale };
}

/** What the card seeds read of a book's cached analysis. */
export interface CardAssets {
  concepts?: readonly { term?: string; plain?: string }[];
  methods?: readonly { action?: string; steps?: readonly string[]; scope?: string }[];
  quotes?: readonly { text?: string; chapter?: string }[];
}

export function cardSeedsFromAssets(assets: CardAssets, bookTitle: string, max = MAX_ASSET_CARDS): CardSeed[] {
  const seeds: CardSeed[] = [];
  for (const c of (assets.concepts ?? []).slice(0, 16)) {
    const plain = c.plain ?? "";
    if (plain.length >= 4) seeds.push({ front: "什么是「" + (c.term ?? "") + "」？", back: plain });
  }
  for (const m of (assets.methods ?? []).slice(0, 16)) {
    const steps = (m.steps ?? []).join("；");
    const answer = steps ? steps + (m.scope ? "（" + m.scope + "）" : "") : m.scope ?? "";
    if (answer.length >= 4) seeds.push({ front: "怎么做到「" + (m.action ?? "") + "」？", back: answer });
  }
  for (const q of (assets.quotes ?? []).slice(0, 8)) {
    seeds.push({ front: "「" + (q.text ?? "") + "」出自哪本书的哪一章？", back: "《" + bookTitle + "》· " + (q.chapter || "未知章节") });
  }
  const seen = new Set<string>();
  return seeds.filter((s) => !seen.has(s.front) && seen.add(s.front)).slice(0, max);
}
