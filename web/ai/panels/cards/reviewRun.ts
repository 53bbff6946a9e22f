// One review run: the queue taken when it starts, the card shown, and the counts of answers. A failed card
// goes to the end of the queue, so the run ends only when every card has been passed.
import type { ReviewCard } from "../../../store/records";
import { scheduleReview } from "./schedule";

export interface ReviewRun {
  queue: ReviewCard[];
  shown: boolean;
  answered: number;
  correct: number;
}

export const emptyRun = (): ReviewRun => ({ queue: [], shown: false, answered: 0, correct: 0 });

/** The grade buttons after the answer is shown (grade 1 is never offered). */
export const GRADES: readonly { grade: number; label: string }[] = [
  { grade: 0, label: "完全忘了" },
  { grade: 2, label: "很勉强" },
  { grade: 3, label: "想起来了" },
  { grade: 4, label: "容易" },
  { grade: 5, label: "太简单" },
];

export function startRun(queue: ReviewCard[]): ReviewRun {
  return { queue, shown: false, answered: 0, correct: 0 };
}

/** The run after grading its first card, and the graded card to store. */
export function gradeHead(run: ReviewRun, grade: number, now = Date.now()): { run: ReviewRun; card: ReviewCard } | null {
  const [head, ...rest] = run.queue;
  if (!head) return null;
  const card = scheduleReview(head, grade, now);
  const passed = Math.round(grade) >= 3;
  return {
    card,
    run: { queue: passed ? rest : [...rest, card], shown: false, answered: run.answered + 1, correct: run.correct + (passed ? 1 : 0) },
  };
}

/** The run without a card (deleted, or changed elsewhere: `replace`). */
export function withoutCard(run: ReviewRun, id: string): ReviewRun {
  return { ...run, queue: run.queue.filter((c) => c.id !== id) };
}

export function replaceInRun(run: ReviewRun, card: ReviewCard): ReviewRun {
  return { ...run, queue: run.queue.map((c) => (c.id === card.id ? card : c)) };
}
