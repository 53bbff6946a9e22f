import { describe, expect, it } from "vitest";
import { DAY_MS, dueQueue, RELEARN_MS, reviewStats, scheduleReview, weakestCards } from "./schedule";
import { card } from "./testkit";

const NOW = 1_000_000_000_000;

describe("scheduling", () => {
  it("a new card graded 4 three times: 1, 6 and 15 days, ease stays 2.5", () => {
    let c = card();
    const intervals: number[] = [];
    for (let i = 0; i < 3; i++) {
      c = scheduleReview(c, 4, NOW);
      intervals.push(c.intervalDays);
    }
    expect(intervals).toEqual([1, 6, 15]);
    expect([c.ease, c.reps, c.dueAt, c.lastReviewedAt, c.updatedAt]).toEqual([2.5, 3, NOW + 15 * DAY_MS, NOW, NOW]);
  });

  it.each([
    ["a failed card with ease 1.4 stops at 1.3", { ease: 1.4, reps: 4, lapses: 1, intervalDays: 9 }, 2, { ease: 1.3, intervalDays: 0, dueAt: NOW + RELEARN_MS, reps: 0, lapses: 2 }],
    ["ease 2.75 graded 5 is capped at 2.8", { ease: 2.75, reps: 2, intervalDays: 6 }, 5, { ease: 2.8, intervalDays: 17, reps: 3 }],
    ["grade 3 takes 0.14", { ease: 2.5 }, 3, { ease: 2.36, intervalDays: 1 }],
    ["a grade of 7 counts as 5", { ease: 2.5 }, 7, { ease: 2.6 }],
    ["a grade of 2.6 counts as 3 (passed)", { ease: 2.5 }, 2.6, { ease: 2.36, reps: 1 }],
    ["a grade of -3 counts as 0 (failed)", { ease: 2.5 }, -3, { ease: 2.3, lapses: 1 }],
    ["after a lapse the interval starts again at 1 day", { ease: 2.3, reps: 0, lapses: 1, intervalDays: 0 }, 4, { intervalDays: 1, reps: 1 }],
  ] as const)("%s", (_n, over, grade, expected) => {
    expect(scheduleReview(card(over), grade, NOW)).toMatchObject(expected);
  });
});

describe("the review queue, statistics and weakest cards", () => {
  it("40 due cards give 30, new cards first, then by due time; suspended and future cards never", () => {
    const cards = [
      ...Array.from({ length: 30 }, (_, i) => card({ id: "old" + i, reps: 1, dueAt: NOW - 1000 + i })),
      ...Array.from({ length: 10 }, (_, i) => card({ id: "new" + i, dueAt: NOW - i })),
      card({ id: "later", dueAt: NOW + 1 }),
      card({ id: "paused", suspended: true }),
    ];
    const q = dueQueue(cards, NOW);
    expect(q).toHaveLength(30);
    expect(q.slice(0, 10).map((c) => c.id)).toEqual(["new9", "new8", "new7", "new6", "new5", "new4", "new3", "new2", "new1", "new0"]);
    expect(q.slice(10, 12).map((c) => c.id)).toEqual(["old0", "old1"]);
    expect(dueQueue(cards, NOW, 5)).toHaveLength(5);
  });

  it("statistics count kinds, origins, due, new and suspended cards; accuracy from reps and lapses", () => {
    const cards = [
      card({ id: "a", reps: 3, lapses: 1, dueAt: NOW + 1, ease: 2.3 }),
      card({ id: "b", kind: "cloze", origin: "manual" }),
      card({ id: "c", suspended: true, ease: 2.8 }),
    ];
    expect(reviewStats(cards, NOW)).toEqual({ total: 3, qa: 2, cloze: 1, manual: 1, due: 1, newCards: 1, suspended: 1, accuracy: 0.75, avgEase: 2.53 });
    expect(reviewStats([], NOW)).toMatchObject({ total: 0, accuracy: null, avgEase: 2.5 });
    expect(reviewStats([card({ reps: 1, lapses: 2 })], NOW).accuracy).toBe(0.3333);
  });

  it("weakest cards: at least the minimum reviews, lowest accuracy first", () => {
    const cards = [card({ front: "好", reps: 4 }), card({ front: "差", reps: 0, lapses: 3 }), card({ front: "中", reps: 1, lapses: 1 }), card({ front: "少", lapses: 1 })];
    expect(weakestCards(cards)).toEqual([
      { front: "差", accuracy: 0, reviews: 3 },
      { front: "中", accuracy: 0.5, reviews: 2 },
      { front: "好", accuracy: 1, reviews: 4 },
    ]);
    expect(weakestCards(cards, 1)).toHaveLength(4);
  });
});
