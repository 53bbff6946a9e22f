import { afterEach, describe, expect, it, vi } from "vitest";
import { buildThemeBookList, searchCachedQuotes, termScore } from "./search";
import { saveBookAnalysis } from "./store";
import { sampleAnalysis, scoredQuote, useMemoryStorage } from "./testkit";

afterEach(() => vi.unstubAllGlobals());

describe("quote search", () => {
  it.each([
    // text, terms, score
    ["习惯决定命运", ["习惯"], 40],
    ["习惯决定命运", ["习惯", "命运"], 40 + 36],
    ["习惯决定命运", ["习惯", "自律"], null],
    [`${"字".repeat(30)}习惯`, ["习惯"], 10],
    [`${"字".repeat(45)}习惯`, ["习惯"], 10],
    [`${"字".repeat(29)}习惯`, ["习惯"], 11],
  ])("%s with %j scores %s", (text, terms, score) => {
    expect(termScore(text, terms)).toBe(score);
  });

  it("matches quotes holding every word, adds twice their quality and ranks across books", () => {
    useMemoryStorage();
    saveBookAnalysis(sampleAnalysis("a", { bookTitle: "甲" }, { scored: [scoredQuote("习惯与命运", 3), scoredQuote("习惯而已", 12)] }));
    saveBookAnalysis(sampleAnalysis("b", { bookTitle: "乙" }, { scored: [scoredQuote("命运由习惯写成", 0), scoredQuote("没有关系", 12)] }));
    expect(searchCachedQuotes("  习惯   命运 ").map((h) => [h.bookTitle, h.quote.text, h.score])).toEqual([
      ["甲", "习惯与命运", 40 + 37 + 6],
      ["乙", "命运由习惯写成", 37 + 40],
    ]);
    expect(searchCachedQuotes("习惯", 1).map((h) => h.quote.text)).toEqual(["习惯而已"]);
    expect(searchCachedQuotes("   ")).toEqual([]);
  });
});

describe("themed reading list", () => {
  it("lists the chosen cached books in index order with thesis, best quote and domain", () => {
    useMemoryStorage();
    saveBookAnalysis(sampleAnalysis("x", { bookTitle: "不选" }));
    saveBookAnalysis(sampleAnalysis("a", { bookTitle: "原则" }, { thesis: "用原则做决定", domain: "管理", scored: [scoredQuote("次句", 4), scoredQuote("痛苦+反思=进步", 9)] }));
    saveBookAnalysis(sampleAnalysis("b", { bookTitle: "空" }));
    expect(buildThemeBookList(["a", "b"], "", "  给新人的书  ")).toBe(
      [
        "# 我的主题书单",
        "给新人的书",
        "## 1. 《空》",
        "## 2. 《原则》",
        "用原则做决定",
        "> 痛苦+反思=进步",
        "一句话：管理",
        "---",
        "（书单由 Quillmar 拆书资产自动生成，可在发布日历里排期）",
      ].join("\n\n"),
    );
  });

  it("says 值得一读 when the domain is empty", () => {
    useMemoryStorage();
    saveBookAnalysis(sampleAnalysis("a", { bookTitle: "书" }, { scored: [scoredQuote("一句", 1)] }));
    expect(buildThemeBookList(["a"], "主题", "")).toBe(["# 主题", "## 1. 《书》", "> 一句", "一句话：值得一读", "---", "（书单由 Quillmar 拆书资产自动生成，可在发布日历里排期）"].join("\n\n"));
  });
});
