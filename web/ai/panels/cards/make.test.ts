import { describe, expect, it } from "vitest";
import { cardSeedsFromAssets, cardsFromSeeds, manualCardId, mergeCards, newCardId } from "./make";
import { card } from "./testkit";

describe("card ids", () => {
  it.each([
    [newCardId("rc_", 1e12), /^rc_cre66i9s_[0-9a-z]{5}$/],
    [newCardId("rc_ai_", 1e12), /^rc_ai_cre66i9s_[0-9a-z]{5}$/],
    [manualCardId(1e12), /^rc_manual_cre66i9s$/],
  ])("%s", (id, re) => expect(id).toMatch(re));

  it("cards from seeds are new, due now, origin ai, tagged with the title as a file name", () => {
    const [c] = cardsFromSeeds([{ front: "问", back: "答" }], "b1", "原则: 生活/工作", "rc_ai_", [], 5);
    expect(c).toMatchObject({ bookId: "b1", kind: "qa", origin: "ai", createdAt: 5, updatedAt: 5, dueAt: 5, intervalDays: 0, ease: 2.5, reps: 0, lapses: 0 });
    expect(c.tags).toHaveLength(1);
    expect(c.tags[0]).not.toMatch(/[/:]/);
  });
});

describe("merging", () => {
  it("making the same cards again adds nothing: a seed with a known question takes that card's id", () => {
    const seeds = [{ front: "问一", back: "答" }, { front: "问二", back: "答" }];
    const first = mergeCards([], cardsFromSeeds(seeds, "b1", "书", "rc_", [], 1));
    const again = mergeCards(first.cards, cardsFromSeeds([...seeds, { front: "问三", back: "答" }], "b1", "书", "rc_", first.cards, 2));
    expect([first.added, again.added, again.cards.length]).toEqual([2, 1, 3]);
  });

  it("regenerating keeps earlier ai and manual cards, drops auto ones not in the new set, counts the new", () => {
    const existing = [card({ id: "ai1", origin: "ai" }), card({ id: "man", origin: "manual" }), card({ id: "auto", origin: "auto" }), card({ id: "same", origin: "auto" })];
    const incoming = [card({ id: "same", front: "新问" }), card({ id: "fresh" })];
    const r = mergeCards(existing, incoming);
    expect(r.cards.map((c) => c.id)).toEqual(["same", "fresh", "ai1", "man"]);
    expect([r.added, r.removedStale]).toEqual([1, 1]);
  });

  it.each([
    ["an untouched card takes the new texts and hint", { updatedAt: 0 }, { front: "新问", back: "新答", hint: "新提示" }],
    ["an edited card keeps its own", { updatedAt: 9 }, { front: "旧问", back: "旧答", hint: "旧提示" }],
  ])("%s; confidence always comes from the new card", (_n, over, texts) => {
    const old = card({ id: "x", front: "旧问", back: "旧答", hint: "旧提示", confidence: 0.2, createdAt: 0, ...over });
    const [merged] = mergeCards([old], [card({ id: "x", front: "新问", back: "新答", hint: "新提示", confidence: 0.9, tags: ["新"] })]).cards;
    expect(merged).toMatchObject({ ...texts, confidence: 0.9, tags: ["书"] });
  });

  it("a card without tags takes the incoming ones", () => {
    expect(mergeCards([card({ tags: [] })], [card({ tags: ["新"] })]).cards[0].tags).toEqual(["新"]);
  });
});

describe("cards from a book's analysis", () => {
  it("concepts with an explanation, methods with steps or scope, quotes with their chapter; repeats dropped", () => {
    const seeds = cardSeedsFromAssets(
      {
        concepts: [{ term: "飞轮", plain: "正反馈的循环" }, { term: "短", plain: "太短" }, { term: "飞轮", plain: "重复的概念" }],
        methods: [{ action: "复盘", steps: ["回顾目标", "对比结果"], scope: "项目结束后" }, { action: "只有范围", scope: "每周一次的会" }, { action: "空", steps: [] }],
        quotes: [{ text: "慢就是快", chapter: "第二章" }, { text: "无章可循" }],
      },
      "原则",
    );
    expect(seeds).toEqual([
      { front: "什么是「飞轮」？", back: "正反馈的循环" },
      { front: "怎么做到「复盘」？", back: "回顾目标；对比结果（项目结束后）" },
      { front: "怎么做到「只有范围」？", back: "每周一次的会" },
      { front: "「慢就是快」出自哪本书的哪一章？", back: "《原则》· 第二章" },
      { front: "「无章可循」出自哪本书的哪一章？", back: "《原则》· 未知章节" },
    ]);
  });

  it("reads the first 16 concepts and stops at the maximum", () => {
    const concepts = Array.from({ length: 40 }, (_, i) => ({ term: "概念" + i, plain: "一个解释" + i }));
    expect(cardSeedsFromAssets({ concepts }, "书")).toHaveLength(16);
    const quotes = Array.from({ length: 8 }, (_, i) => ({ text: "句" + i }));
    const methods = Array.from({ length: 16 }, (_, i) => ({ action: "法" + i, steps: ["第一步骤"] }));
    expect(cardSeedsFromAssets({ concepts, methods, quotes }, "书")).toHaveLength(30);
    expect(cardSeedsFromAssets({ concepts, methods, quotes }, "书", 5)).toHaveLength(5);
  });
});
