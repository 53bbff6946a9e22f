import { describe, expect, it } from "vitest";
import { bigramOverlap, contentBigrams } from "./bigrams";

describe("content bigrams", () => {
  it.each([
    ["punctuation, symbols and spaces are removed before pairing", "习惯，复利 ！", ["习惯", "惯复", "复利"]],
    ["stop pairs are left out", "我们其实", ["们其"]],
    ["code points, not code units", "𠀀𠀁", ["𠀀𠀁"]],
    ["one character has no pair", "书", []],
  ])("%s", (_name, text, want) => {
    expect([...contentBigrams(text)].sort()).toEqual([...want].sort());
  });

  it.each([
    ["习惯是复利", "复利的力量", 1],
    ["我们其实都知道", "其实我们知道", 0],
    ["害怕做不好", "害怕自己做不好，害怕", 3],
  ])("bigramOverlap(%j, %j) = %d", (a, b, n) => {
    expect(bigramOverlap(a, b)).toBe(n);
  });
});
