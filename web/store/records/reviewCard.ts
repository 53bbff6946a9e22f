export type ReviewCardKind = "qa" | "cloze";
export type ReviewCardOrigin = "ai" | "manual" | "auto";

/** A spaced-repetition card of one book (table `review_cards`). */
export interface ReviewCard {
  id: string;
  bookId: string;
  kind: ReviewCardKind;
  /** The question; for a cloze card the sentence with the gap written as "______". */
  front: string;
  back: string;
  tags: string[];
  origin: ReviewCardOrigin;
  createdAt: number;
  updatedAt: number;
  /** When the card is next due (Unix ms). */
  dueAt: number;
  intervalDays: number;
  /** 1.3 … 2.8, starts at 2.5. */
  ease: number;
  reps: number;
  lapses: number;
  hint?: string;
  source?: string;
  chapter?: string;
  blockIdx?: number;
  confidence?: number;
  suspended?: boolean;
  lastReviewedAt?: number;
  syncVersion?: number;
}
