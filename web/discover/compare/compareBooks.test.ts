import { describe, expect, it } from "vitest";
import type { BookStructure, ConceptEntry, EmphasisPhrase } from "../../ai";
import { bigramJaccard, compareBooks, CROSS_BOOK_NOTES, NO_TEXT_NOTE, type CrossBookItem } from "./compareBooks";
import { crossBookMarkdown } from "./markdown";

const concept = (term: string, definition: string, mentions = 1, sample = ""): ConceptEntry => ({
  term, definition, mentions, firstChapter: "第一章", firstBlockIdx: 0, chapters: ["第一章"], sample, confidence: 0.5,
});
const emphasis = (phrase: string, count: number, asHeading = false): EmphasisPhrase => ({ phrase, count, chapters: [], asHeading });
const km = (concepts: ConceptEntry[], emphases: EmphasisPhrase[] = [], chars = 100): BookStructure => ({
  title: "", outline: [], concepts, relations: [], emphases, engine: "local-heuristic", generatedAt: 0,
  stats: { chapters: 1, chars, concepts: concepts.length, relations: 0, truncated: false },
});
const item = (bookId: string, title: string, concepts: ConceptEntry[], over: Partial<CrossBookItem> = {}): CrossBookItem => ({
  bookId, title, author: "", km: km(concepts), text: "", ...over,
});

describe("bigramJaccard", () => {
  it.each([
    ["identical definitions", "放弃的最大价值", "放弃的最大价值", 1],
    ["texts that differ only in punctuation and spaces", "放弃的，最大 价值。", "放弃的最大价值", 1],
    ["an empty definition", "", "放弃的最大价值", 0],
    ["a definition of punctuation only", "。，", "放弃", 0],
    ["one character against itself", "甲", "甲", 1],
    ["one character against a pair", "甲", "甲乙", 0],
    ["half the pairs shared", "甲乙丙", "乙丙丁", 0.3333],
  ])("%s", (_n, a, b, similarity) => {
    expect(bigramJaccard(a, b)).toBe(similarity);
  });
});

/** Two definitions of 13 character pairs each, 6 of them shared: a similarity of 0.3. */
const A13 = "甲乙丙丁戊己庚子丑寅卯辰巳午";
const B13 = "甲乙丙丁戊己庚一二三四五六七";

describe("compareBooks matching", () => {
  it.each([
    ["same at 0.55 and above", "甲乙丙丁戊", "甲乙丙丁己", "same", 0.6],
    ["partial from 0.28", "甲乙丙丁", "乙丙丁戊", "partial", 0.5],
    ["differ with one pair of eleven shared", "甲乙丙丁戊己庚", "己庚辛壬癸子丑", "differ", 0.0909],
    ["differ below 0.28", "甲乙丙", "丁戊己", "differ", 0],
  ])("definitions: %s", (_n, defA, defB, agreement, similarity) => {
    const r = compareBooks([item("a", "甲书", [concept("复利", defA, 3)]), item("b", "乙书", [concept("复利", defB, 2)])]);
    expect(r.concepts[0]).toMatchObject({ term: "复利", agreement, similarity });
  });

  it("a similarity of 0.3 is partial, its comparison divergent and listed before agreeing ones", () => {
    // 6 pairs shared of 20: the first seven characters alike, then seven different ones each
    const r = compareBooks([
      item("a", "甲书", [concept("一致", "相同的说法", 5), concept("重叠", A13, 1)], { author: "张三" }),
      item("b", "乙书", [concept("一致", "相同的说法", 5, "原句"), concept("重叠", B13, 1)]),
    ]);
    expect(r.concepts.map((c) => [c.term, c.agreement, c.similarity])).toEqual([
      ["一致", "same", 1],
      ["重叠", "partial", 0.3],
    ]);
    expect(r.concepts[1].summary).toBe("2 本书都讲到（说法部分重叠，字面相似度 30%）");
    expect(r.comparisons.map((c) => [c.term, c.divergent])).toEqual([
      ["重叠", true],
      ["一致", false],
    ]);
    expect(r.comparisons[0].rows).toEqual([
      { author: "张三", book: "甲书", statement: A13, source: "definition" },
      { author: "佚名", book: "乙书", statement: B13, source: "definition" },
    ]);
  });

  it("a term both books name without defining it: not-defined, sample rows, and a no-definition gap with three keywords", () => {
    const r = compareBooks([item("a", "甲书", [concept("心流", "", 2, "心流来了。")]), item("b", "乙书", [concept("心流", "", 4, "进入心流。")])]);
    expect(r.concepts[0]).toMatchObject({ agreement: "not-defined", similarity: 0, summary: "2 本书都讲到（至少一本书没有给出定义）" });
    expect(r.concepts[0].books.map((e) => e.title)).toEqual(["乙书", "甲书"]);
    expect(r.comparisons[0].rows.map((row) => [row.book, row.source])).toEqual([
      ["乙书", "sample"],
      ["甲书", "sample"],
    ]);
    expect(r.gaps).toEqual([
      {
        topic: "心流",
        kind: "no-definition",
        books: ["乙书", "甲书"],
        reason: "2 本书都反复提到「心流」，但没有任何一本给出明确定义 —— 概念在使用中假设了共识",
        searchKeywords: ["心流", "心流 定义", "心流 概念辨析"],
      },
    ]);
  });

  it("one defined entry of two is not-defined; an entry with neither definition nor sample gives no row", () => {
    const r = compareBooks([item("a", "甲书", [concept("习惯", "重复的行为", 3)]), item("b", "乙书", [concept("习惯", "", 1)])]);
    expect(r.concepts[0].agreement).toBe("not-defined");
    expect(r.comparisons).toEqual([]);
    expect(r.gaps).toEqual([]);
  });

  it("orders concepts by books naming them, then total mentions; counts shared and distinct terms", () => {
    const r = compareBooks([
      item("a", "甲书", [concept("独有", "", 9), concept("共有少", "", 1), concept("共有多", "", 2)]),
      item("b", "乙书", [concept("共有多", "", 3), concept("共有少", "", 1), concept("另一", "", 1)]),
    ]);
    expect(r.concepts.map((c) => c.term)).toEqual(["共有多", "共有少", "独有", "另一"]);
    expect(r.concepts[2].summary).toBe("只在《甲书》里出现 9 次");
    expect(r.stats).toEqual({ sharedConcepts: 2, totalConcepts: 4, pairCitations: 0 });
    expect(r.books).toEqual([
      { bookId: "a", title: "甲书", author: "佚名", concepts: 3, chars: 100 },
      { bookId: "b", title: "乙书", author: "佚名", concepts: 3, chars: 100 },
    ]);
  });
});

describe("citations between books", () => {
  const books = (textA: string, authorB: string, textB = "") => [
    item("a", "思考快与慢", [], { text: textA, author: "卡尼曼" }),
    item("b", "原则", [], { text: textB, author: authorB }),
  ];

  it.each([
    ["A names B's exact title: one title citation, no author citation", "正如《原则》一书所说。达利欧也说过。", "达利欧", [["a", "b", "title"]]],
    ["A names B's author only", "达利欧说过这件事。", "达利欧", [["a", "b", "author"]]],
    ["an author of one character is never matched", "达说过。", "达", []],
    ["an author of more than twelve characters is never matched", "一二三四五六七八九十甲乙丙", "一二三四五六七八九十甲乙丙", []],
    ["an author of twelve characters is matched", "一二三四五六七八九十甲乙", "一二三四五六七八九十甲乙", [["a", "b", "author"]]],
    ["B names A's author back", "", "", [["b", "a", "author"]], "卡尼曼的书"],
  ])("%s", (_n, textA, authorB, pairs, textB = "") => {
    const r = compareBooks(books(textA, authorB, textB));
    expect(r.citations.map((c) => [c.fromBookId, c.toBookId, c.kind])).toEqual(pairs);
    expect(r.stats.pairCitations).toBe(pairs.length);
  });

  it("evidence: 40 characters either side, spaces collapsed, ellipses where cut", () => {
    const before = "前".repeat(50);
    const r = compareBooks(books(before + "读\n\n  《原则》" + "后".repeat(10), "达利欧"));
    expect(r.citations[0].evidence).toBe("…" + "前".repeat(34) + "读 《原则》" + "后".repeat(10));
    const short = compareBooks(books("见原则。" + "后".repeat(45), "")).citations[0].evidence;
    expect(short).toBe("见原则。" + "后".repeat(39) + "…");
  });

  it("without any text: no citations and the note that they were skipped", () => {
    const r = compareBooks(books("", "达利欧"));
    expect(r.citations).toEqual([]);
    expect(r.notes).toEqual([...CROSS_BOOK_NOTES, NO_TEXT_NOTE]);
    expect(compareBooks(books("x", "")).notes).toEqual(CROSS_BOOK_NOTES);
  });
});

describe("knowledge gaps", () => {
  it("single sources from three mentions, stressed phrases that are no concept, deduplicated, ordered by kind then length", () => {
    const a = item("a", "甲书", [concept("长期主义者", "", 3), concept("复利", "", 5), concept("少见", "", 2), concept("共有", "x", 1)]);
    a.km = km(a.km.concepts, [emphasis("复利", 9), emphasis("时间的朋友", 4, true), emphasis("慢变量", 3)]);
    const b = item("b", "乙书", [concept("共有", "x", 1)]);
    b.km = km(b.km.concepts, [emphasis("慢变量", 6), emphasis("共有", 2)]);
    const r = compareBooks([a, b]);
    expect(r.gaps.map((g) => [g.kind, g.topic, g.books])).toEqual([
      ["single-source", "复利", ["甲书"]],
      ["single-source", "长期主义者", ["甲书"]],
      ["concept-only", "慢变量", ["甲书"]],
      ["concept-only", "时间的朋友", ["甲书"]],
    ]);
    expect(r.gaps[0]).toMatchObject({ reason: "「复利」只在《甲书》里出现（5 次），没有第二本书提供另一个视角", searchKeywords: ["复利", "复利 综述", "复利 教材"] });
    expect(r.gaps[3]).toMatchObject({ reason: "「时间的朋友」在《甲书》里出现 4 次并反复用作小节标题，但没被抽成概念（可能只是高频词）", searchKeywords: ["时间的朋友"] });
    expect(r.gaps[2].reason).toBe("「慢变量」在《甲书》里出现 3 次，但没被抽成概念（可能只是高频词）");
  });

  it("keeps the first 40", () => {
    const phrases = Array.from({ length: 45 }, (_, i) => emphasis("词" + i, 2));
    const a = item("a", "甲书", []);
    a.km = km([], phrases);
    expect(compareBooks([a, item("b", "乙书", [])]).gaps).toHaveLength(40);
  });
});

describe("the Markdown text", () => {
  it("writes the summary, books, concepts with samples, a divergent table, citations, gaps and notes", () => {
    const r = compareBooks([
      item("a", "甲书", [concept("重叠", A13, 2, "原来如此|真的")], { author: "张三", text: "我读过乙书。" }),
      item("b", "乙书", [concept("重叠", B13, 1, B13)]),
    ]);
    expect(crossBookMarkdown(r)).toBe(
      [
        "# 跨书知识关联",
        "",
        "> 涉及 2 本书 · 概念 1 个 · 其中 1 个被多本书讲到 · 识别到 1 条书间提及",
        "",
        "## 一、涉及的书",
        "",
        "- 《甲书》（张三） — 1 个概念 · 100 字",
        "- 《乙书》（佚名） — 1 个概念 · 100 字",
        "",
        "## 二、概念关联",
        "",
        "### 重叠",
        "",
        "*2 本书都讲到（说法部分重叠，字面相似度 30%）*",
        "",
        "- 《甲书》：" + A13,
        "  > 原来如此|真的",
        "- 《乙书》：" + B13,
        "",
        "",
        "## 三、观点对比",
        "",
        "### 重叠 ⚠️ 说法不一致",
        "",
        "| 作者 | 书 | 书里的说法 | 类型 |",
        "| --- | --- | --- | --- |",
        "| 张三 | 《甲书》 | " + A13 + " | 定义 |",
        "| 佚名 | 《乙书》 | " + B13 + " | 定义 |",
        "",
        "",
        "## 四、书间提及",
        "",
        "- 《甲书》提到了《乙书》",
        "  > 我读过乙书。",
        "",
        "## 五、知识缺口",
        "",
        "_没有发现明显缺口_",
        "",
        "## 六、方法与边界",
        "",
        ...CROSS_BOOK_NOTES.map((n) => "- " + n),
        "",
      ].join("\n"),
    );
  });

  it("replaces | in statements, names the gap kinds, and has placeholders for empty sections", () => {
    const a = item("a", "甲书", [concept("心流", "", 2, "心流|来了")]);
    const md = crossBookMarkdown(compareBooks([a, item("b", "乙书", [concept("心流", "", 2, "进入心流")])]));
    expect(md).toContain("| 佚名 | 《甲书》 | 心流/来了 | 原句 |");
    expect(md).toContain("- **心流**（缺定义）\n  - 2 本书都反复提到「心流」，但没有任何一本给出明确定义 —— 概念在使用中假设了共识\n  - 可搜索关键词：心流 / 心流 定义 / 心流 概念辨析（本工具不推荐具体书名）");
    expect(md).toContain("_没有识别到书与书之间的提及（也可能是因为未提供全文）_");
    const empty = crossBookMarkdown(compareBooks([item("a", "甲书", []), item("b", "乙书", [])]));
    expect(empty).toContain("## 三、观点对比\n\n_没有两本以上书共同讲到的概念，无法对比_\n");
    expect(empty).toContain("- " + NO_TEXT_NOTE);
  });
});
