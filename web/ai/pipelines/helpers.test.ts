import { describe, expect, it } from "vitest";
import { bookTitleOf } from "./bookTitle";
import { dedupeBy, LOGIC_LINE_KEYS, normaliseConcepts, normaliseOutline, pickField, TERM_KEYS } from "./fields";
import { runPool, sampleEvenly } from "./pool";

const book = { text: "", truncated: false, chapters: [] };

describe("book title", () => {
  it.each([
    [undefined, "本书"],
    ["  ", "本书"],
    [" 精益创业 ", "精益创业"],
  ])("titleForDisplay %j → %s", (title, want) => {
    expect(bookTitleOf({ ...book, titleForDisplay: title })).toBe(want);
  });
});

describe("sampleEvenly", () => {
  const range = (n: number) => Array.from({ length: n }, (_, i) => i + 1);
  it.each([
    [3, [1, 2, 3]],
    [6, [1, 2, 3, 4, 5, 6]],
    [7, [1, 2, 3, 5, 6, 7]],
    [40, [1, 9, 17, 24, 32, 40]],
  ])("%i chunks → %j", (n, want) => {
    expect(sampleEvenly(range(n), 6)).toEqual(want);
  });
});

describe("runPool", () => {
  it("runs every item with at most the given number at once", async () => {
    let running = 0;
    let peak = 0;
    const seen: number[] = [];
    const gates: (() => void)[] = [];
    const pool = runPool([1, 2, 3, 4, 5, 6, 7], 3, async (item) => {
      running++;
      peak = Math.max(peak, running);
      await new Promise<void>((ok) => gates.push(ok));
      seen.push(item);
      running--;
    });
    while (seen.length < 7) {
      await Promise.resolve();
      gates.shift()?.();
      await new Promise((ok) => setImmediate(ok));
    }
    await pool;
    expect(peak).toBe(3);
    expect(seen.sort()).toEqual([1, 2, 3, 4, 5, 6, 7]);
  });

  it("fails at the first failing task while the other workers finish the rest", async () => {
    const done: number[] = [];
    const order: string[] = [];
    const pool = runPool([1, 2, 3, 4], 2, async (item) => {
      if (item === 1) throw new Error("boom");
      await new Promise((ok) => setImmediate(ok));
      done.push(item);
    });
    await pool.catch((e: Error) => order.push(`failed: ${e.message} after ${done.length}`));
    expect(order).toEqual(["failed: boom after 0"]);
    await new Promise((ok) => setImmediate(ok));
    await new Promise((ok) => setImmediate(ok));
    await new Promise((ok) => setImmediate(ok));
    expect(done.sort()).toEqual([2, 3, 4]);
  });

  it("an empty list completes at once", async () => {
    await expect(runPool([], 3, async () => {})).resolves.toBeUndefined();
  });
});

describe("pickField", () => {
  it.each([
    ["text is trimmed", "  主线 ", TERM_KEYS, "主线"],
    ["a number that is not an object", 7, TERM_KEYS, ""],
    ["the first key with text wins", { name: "B", term: " A " }, TERM_KEYS, "A"],
    ["blank text is skipped", { term: "  ", name: "B" }, TERM_KEYS, "B"],
    ["a number under a key", { term: 42 }, TERM_KEYS, "42"],
    ["a list's first text", { label: [" 首个 ", "次个"] }, TERM_KEYS, "首个"],
    ["a list starting with a non-text is skipped", { term: [1, "x"], name: "N" }, TERM_KEYS, "N"],
    ["the only text value when no key matches", { 随便: "唯一", n: 3 }, TERM_KEYS, "唯一"],
    ["two text values and no key: nothing", { a: "一", b: "二" }, TERM_KEYS, ""],
    ["logic-line keys", { 主线: "提出问题→底层原理→实操落地", other: "x" }, LOGIC_LINE_KEYS, "提出问题→底层原理→实操落地"],
  ])("%s", (_name, value, keys, want) => {
    expect(pickField(value, keys)).toBe(want);
  });
});

describe("normaliseConcepts", () => {
  it.each([
    ["a bare text is a term cut to 30 characters", ["一".repeat(35)], [{ term: "一".repeat(30), explain: "" }]],
    [
      "an object reads every field under its variants",
      [{ 概念: "最小可行产品", 定义: "用最少成本验证假设", usage: "新产品立项前", actions: ["列假设", " ", "做原型", "测数据", "再迭代"], 章节: "第 3 章" }],
      [{ term: "最小可行产品", explain: "用最少成本验证假设", scene: "新产品立项前", steps: ["列假设", "做原型", "测数据"], where: "第 3 章" }],
    ],
    ["steps win over actions; empty optional fields are absent", [{ term: "T", explain: "E", steps: ["s"], actions: ["a"] }], [{ term: "T", explain: "E", steps: ["s"] }]],
    ["a term alone is not repeated as its explanation, scene or place", [{ 名称: "飞轮效应" }], [{ term: "飞轮效应", explain: "" }]],
    ["an object term is cut to 40 characters", [{ term: "二".repeat(45), explain: "" }], [{ term: "二".repeat(40), explain: "" }]],
    ["items without a term and other values are dropped", [{ explain: "x", desc: "y" }, 3, null, "  "], []],
    [
      "an object is read as term → explanation",
      { 复利: "利滚利", 杠杆: { 解释: "以小博大" }, " ": "空", 飞轮: 1 },
      [
        { term: "复利", explain: "利滚利" },
        { term: "杠杆", explain: "以小博大" },
        { term: "飞轮", explain: "" },
      ],
    ],
    ["anything else is nothing", "复利", []],
  ])("%s", (_name, value, want) => {
    expect(normaliseConcepts(value)).toEqual(want);
  });
});

describe("normaliseOutline", () => {
  it.each([
    ["texts become titles without points", [" 模块一 ", ""], [{ title: "模块一", points: [] }]],
    [
      "points from points or items, children from children or sub",
      [{ 标题: "甲", items: ["a", " "], sub: [{ heading: "乙", points: ["b"], children: [{ title: "丙", children: [{ title: "丁" }] }] }] }],
      [{ title: "甲", points: ["a"], children: [{ title: "乙", points: ["b"], children: [{ title: "丙", points: [] }] }] }],
    ],
    ["an object is title → children", { 第一部分: ["要点"], 第二部分: {} }, [{ title: "第一部分", points: [], children: [{ title: "要点", points: [] }] }, { title: "第二部分", points: [] }]],
    ["items without a title are dropped", [{ points: ["x"], extra: 1 }, 5], []],
  ])("%s", (_name, value, want) => {
    expect(normaliseOutline(value)).toEqual(want);
  });
});

describe("dedupeBy", () => {
  it("keeps the first of items that differ only in white space", () => {
    const cards = [
      { front: "什么 是 MVP", back: "1" },
      { front: "什么是MVP", back: "2" },
      { front: "何时用 MVP", back: "3" },
    ];
    expect(dedupeBy(cards, (c) => c.front).map((c) => c.back)).toEqual(["1", "3"]);
  });
});
