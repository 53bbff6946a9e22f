import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ChapterText } from "../../../formats";
import { askBook, assetHintOf, buildAskPrompt } from "./prompt";
import { answerLocally, bestSentence, buildBookIndex, searchSegments, tokenizeForSearch } from "./search";

const getAiEngine = vi.hoisted(() => vi.fn());
vi.mock("../../engines", () => ({ getAiEngine }));

const chapter = (title: string, text: string, blockIdx = 0): ChapterText => ({ title, level: 1, blockIdx, text });

const book = [
  chapter("第一章 机会", "机会成本是放弃的最高价值。每一个选择都有代价！\n\n例如读书的代价是时间。", 3),
  chapter("第二章 复利", "复利让小的优势变大。AI 可以帮你读书吗？\n\n坚持才有复利。", 10),
];

describe("ask-the-book retrieval", () => {
  it.each([
    ["CJK runs give bigrams", "人工智能", ["人工", "工智", "智能"]],
    ["Latin words are lower-cased, one letter gives nothing, Latin first", "我 AI x Don't", ["ai", "don't", "我"]],
    ["a CJK extension-A character counts as CJK", "㐀", ["㐀"]],
  ])("tokenises: %s", (_name, text, want) => {
    expect(tokenizeForSearch(text)).toEqual(want);
  });

  it("cuts chapters into sentence-aligned segments of at most 420 characters, never across chapters", () => {
    const long = "长".repeat(1000) + "。";
    const short = "短句。".repeat(100); // 300 characters
    const index = buildBookIndex([chapter("甲", short + long + short, 5), chapter("乙", "另一章。")]);
    expect(index.segments.map((s) => [s.id, s.text.length, s.chapter])).toEqual([
      ["s0", 300, "甲"],
      ["s1", 1001, "甲"],
      ["s2", 300, "甲"],
      ["s3", 4, "乙"],
    ]);
    expect(index.avgLen).toBeCloseTo(index.lens.reduce((a, b) => a + b) / 4);
  });

  it("places a segment in the block it starts in, counted from its chapter's first block", () => {
    const index = buildBookIndex([chapter("甲", "一".repeat(400) + "。\n\n" + "二".repeat(30) + "。\n\n三。", 7)]);
    expect(index.segments.map((s) => [s.text.slice(0, 1), s.blockIdx])).toEqual([
      ["一", 7],
      ["二", 8],
    ]);
  });

  it("scores BM25 with a multiplier raised by every question token, repeats included", () => {
    const index = buildBookIndex(book);
    const [once] = searchSegments(index, "复利");
    const [twice] = searchSegments(index, "复利 复利");
    expect(once.segment.text).toMatch(/^复利让/);
    expect(twice.segment).toBe(once.segment);
    expect(twice.score).toBeCloseTo(once.score * 1.15);
    // by hand: one segment per chapter, 复利 twice in the second only: idf = ln(1 + 1.5 / 1.5), f = 2
    expect(index.segments).toHaveLength(2);
    const norm = 0.25 + (0.75 * index.lens[1]) / index.avgLen;
    expect(once.score).toBeCloseTo((Math.log(2) * 2 * 2.2) / (2 + 1.2 * norm));
    expect(searchSegments(index, "?!")).toEqual([]);
  });

  it("picks the sentence with the most question tokens, the first on ties", () => {
    const q = tokenizeForSearch("代价时间");
    expect(bestSentence("甲乙。读书的代价是时间。代价。", q)).toBe("读书的代价是时间。");
    expect(bestSentence("甲乙。丙丁。", q)).toBe("甲乙。");
    expect(bestSentence("  只有一句  ", q)).toBe("只有一句");
  });

  it("answers locally from the best sentences, with citations and matched terms", () => {
    const a = answerLocally(buildBookIndex(book), "读书的代价是什么");
    expect(a.mode).toBe("local-extractive");
    expect(a.insufficient).toBe(false);
    expect(a.text.split(" ")[0]).toBe("例如读书的代价是时间。");
    // blank lines are dropped with the blank pieces between sentences
    expect(a.citations[0]).toMatchObject({ chapter: "第一章 机会", blockIdx: 3, snippet: "机会成本是放弃的最高价值。每一个选择都有代价！例如读书的代价是时间。" });
    expect(a.matchedTerms).toEqual(expect.arrayContaining(["读书", "代价"]));
    expect(a.matchedTerms).not.toContain("什么");
  });

  it("says so when no word of the question is in the book", () => {
    const a = answerLocally(buildBookIndex(book), "量子力学");
    expect(a).toMatchObject({ insufficient: true, text: "", reason: "书里没有出现与问题相关的词。", citations: [], matchedTerms: [] });
    expect(answerLocally(buildBookIndex([]), "任何问题").reason).toBe("书里没有出现与问题相关的词。");
  });
});

describe("asking the book with a model", () => {
  const ask = vi.fn<(s: string, u: string) => Promise<string>>();
  beforeEach(() => {
    ask.mockReset();
    getAiEngine.mockReset().mockReturnValue({ name: "外部模型", local: false, summarize: vi.fn(), ask });
  });

  it("builds the author's prompt with the domain rules and the analysis hint", () => {
    const { system, user } = buildAskPrompt(["甲", "乙"], "为什么？", "原则", "philosophy", "领域：哲学");
    const lines = system.split("\n");
    expect(lines[0]).toBe("你现在是《原则》的作者本人。");
    expect(lines.filter((l) => /^[45]\. /.test(l))).toHaveLength(2);
    expect(system).toContain("5. 苏格拉底式：");
    expect(system.endsWith("（背景：这本书已拆成知识库，概要如下，可在回答时参考，但引用仍需标注【片段N】：\n领域：哲学）")).toBe(true);
    expect(user).toBe("书摘片段：\n\n【片段1】甲\n\n【片段2】乙\n\n读者的问题：为什么？");
    expect(buildAskPrompt(["甲"], "q", "t").system.split("\n")).toHaveLength(6);
  });

  it("writes the analysis hint from the cached assets", () => {
    const concepts = Array.from({ length: 9 }, (_, i) => ({ term: "概念" + i }));
    const quotes = [{ text: "一" }, { text: "二" }, { text: "三" }, { text: "四" }];
    expect(assetHintOf({ coordinate: { domain: "经济学", thesis: "选择有代价" }, concepts, quotes })).toBe(
      "领域：经济学\n核心论点：选择有代价\n核心概念：概念0、概念1、概念2、概念3、概念4、概念5、概念6、概念7\n代表金句：一；二；三",
    );
    expect(assetHintOf({ coordinate: { domain: "文学", thesis: "" }, concepts: [], quotes: [] })).toBe("领域：文学\n核心概念：\n代表金句：");
    expect(assetHintOf(null)).toBe("");
  });

  it("makes no model call when nothing is found", async () => {
    const r = await askBook(buildBookIndex(book), "量子力学", "书", { source: "provider" });
    expect(r).toMatchObject({ fallbackNote: "书里没检索到相关内容，已用本地回答", answer: { insufficient: true } });
    expect((await askBook(buildBookIndex(book), "量子力学", "书", { source: "local" })).fallbackNote).toBeUndefined();
    expect(ask).not.toHaveBeenCalled();
  });

  it("answers locally when no model is ready", async () => {
    getAiEngine.mockReturnValue(null);
    const r = await askBook(buildBookIndex(book), "复利", "书", { source: "provider" });
    expect(r).toMatchObject({ fallbackNote: "未启用外部模型，已用本地回答", answer: { mode: "local-extractive", insufficient: false } });
  });

  it("keeps the local citations whatever passages the model names", async () => {
    ask.mockResolvedValue("  依据【片段9】：复利需要坚持。 ");
    const index = buildBookIndex(book);
    const r = await askBook(index, "复利", "书", { source: "provider" });
    expect(r.model).toBe("外部模型");
    expect(r.answer).toMatchObject({ mode: "external-model", text: "依据【片段9】：复利需要坚持。", matchedTerms: [], insufficient: false });
    expect(r.answer.citations).toEqual(answerLocally(index, "复利").citations);
    expect(ask.mock.calls[0][1]).toContain("【片段1】复利让小的优势变大。");
  });

  it.each([
    ["fails", () => ask.mockRejectedValue(new Error("HTTP 500")), { fallbackNote: "外部模型调用失败（HTTP 500），已用本地回答", answer: { mode: "local-extractive" } }],
    ["answers blank", () => ask.mockResolvedValue("  "), { answer: { mode: "external-model", insufficient: true, reason: "模型没有返回内容" } }],
  ])("a model that %s", async (_name, arrange, want) => {
    arrange();
    expect(await askBook(buildBookIndex(book), "复利", "书", { source: "provider" })).toMatchObject(want);
  });
});
