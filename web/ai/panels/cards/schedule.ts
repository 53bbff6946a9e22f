// Spaced repetition of review cards: the scheduler (a variant of SM-2), the review queue, the statistics
// and the weakest cards.
import type { ReviewCard } from "../../../store/records";

export const DAY_MS = 86_400_000;
/** A failed card comes back after this long. */
export const RELEARN_MS = 600_000;
export const EASE_MIN = 1.3;
export const EASE_MAX = 2.8;
export const START_EASE = 2.5;
export const REVIEW_RUN_SIZE = 30;

const round = (n: number, places: number) => Math.round(n * 10 ** places) / 10 ** places;
const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));

/** The card after a grading of 0 to 5; grades under 3 fail it. */
export function scheduleReview(card: ReviewCard, grade: number, now = Date.now()): ReviewCard {
  const g = clamp(Math.round(grade), 0, 5);
  if (g < 3) {
    return {
      ...card,
      reps: 0,
      lapses: card.lapses + 1,
      ease: Math.max(EASE_MIN, round(card.ease - 0.2, 2)),
      intervalDays: 0,
      dueAt: now + RELEARN_MS,
      lastReviewedAt: now,
      updatedAt: now,
    };
  }
  const reps = card.reps + 1;
  const intervalDays = reps === 1 ? 1 : reps === 2 ? 6 : Math.max(1, Math.round(Math.max(1, card.intervalDays) * card.ease));
  const ease = clamp(round(card.ease + (0.1 - (5 - g) * (0.08 + (5 - g) * 0.02)), 2), EASE_MIN, EASE_MAX);
  return { ...card, reps, intervalDays, ease, dueAt: now + intervalDays * DAY_MS, lastReviewedAt: now, updatedAt: now };
}

const isNew = (c: ReviewCard) => c.reps === 0 && c.lapses === 0;

/** The cards to review now: due and not suspended, new cards first, then the longest due. */
export function dueQueue(cards: readonly ReviewCard[], now: number, limit = REVIEW_RUN_SIZE): ReviewCard[] {
  return cards
    .filter((c) => !c.suspended && c.dueAt <= now)
    .sort((a, b) => Number(isNew(b)) - Number(isNew(a)) || a.dueAt - b.dueAt)
    .slice(0, limit);
}

export interface ReviewStats {
  total: number;
  qa: number;
  cloze: number;
  manual: number;
  due: number;
  newCards: number;
  suspended: number;
  /** Right answers over all answers, null before any answer. */
  accuracy: number | null;
  avgEase: number;
}

export function reviewStats(cards: readonly ReviewCard[], now: number): ReviewStats {
  let reviews = 0;
  let lapses = 0;
  let ease = 0;
  const count = (pred: (c: ReviewCard) => boolean) => cards.filter(pred).length;
  for (const c of cards) {
    reviews += c.reps + c.lapses;
    lapses += c.lapses;
    ease += c.ease;
  }
  return {
    total: cards.length,
    qa: count((c) => c.kind === "qa"),
    cloze: count((c) => c.kind === "cloze"),
    manual: count((c) => c.origin === "manual"),
    due: count((c) => !c.suspended && c.dueAt <= now),
    newCards: count((c) => !c.suspended && isNew(c)),
    suspended: count((c) => !!c.suspended),
    accuracy: reviews ? round((reviews - lapses) / reviews, 4) : null,
    avgEase: cards.length ? round(ease / cards.length, 2) : START_EASE,
  };
}

export interface WeakCard {
  front: string;
  accuracy: number;
  reviews: number;
}

/** Cards reviewed at least `minReviews` times, the least often right first. */
export function weakestCards(cards: readonly ReviewCard[], minReviews = 2): WeakCard[] {
  return cards
    .map((c) => {
      const reviews = c.reps + c.lapses;
      return { front: c.front, reviews, accuracy: reviews ? (reviews - c.lapses) / reviews : 1 };
    })
    .filter((w) => w.reviews >= minReviews)
    .sort((a, b) => a.accuracy - b.accuracy);
}
