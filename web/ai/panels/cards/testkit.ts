// A review card for tests: a new question card unless told otherwise.
import type { ReviewCard } from "../../../store/records";

export function card(over: Partial<ReviewCard> = {}): ReviewCard {
  return {
    id: "c1",
    bookId: "b1",
    kind: "qa",
    front: "问",
    back: "答",
    tags: ["书"],
    origin: "ai",
    createdAt: 0,
    updatedAt: 0,
    dueAt: 0,
    intervalDays: 0,
    ease: 2.5,
    reps: 0,
    lapses: 0,
    ...over,
  };
}
