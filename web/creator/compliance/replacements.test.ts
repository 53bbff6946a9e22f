import { describe, expect, it } from "vitest";
import { BUILTIN_LEXICON, LEXICON_WHITELIST } from "./lexicon";
import { matchLexicon } from "./matcher";
import { REPLACEMENTS, replacementsFor } from "./replacements";

describe("REPLACEMENTS", () => {
  const keys = Object.keys(REPLACEMENTS);
  const words = new Set(BUILTIN_LEXICON.map((x) => x.word));

  it("rewrites 241 lexicon words, seven with two candidates, four by deletion", () => {
    expect(keys).toHaveLength(241);
    expect(keys.filter((k) => !words.has(k))).toEqual([]);
    expect(keys.filter((k) => REPLACEMENTS[k].length === 2)).toHaveLength(7);
    expect(keys.filter((k) => REPLACEMENTS[k].length < 1 || REPLACEMENTS[k].length > 2)).toEqual([]);
    expect(keys.filter((k) => REPLACEMENTS[k][0] === "").sort()).toEqual(["二维码", "加好友", "加微信", "扫码"].sort());
  });

  it("never rewrites a word into another flagged word, but for the yield disclaimer that names it", () => {
    const flagged = keys.filter((k) => k !== "年化收益").flatMap((k) => REPLACEMENTS[k].filter((r) => matchLexicon(r, BUILTIN_LEXICON, LEXICON_WHITELIST).length > 0).map((r) => `${k}->${r}`));
    expect(flagged).toEqual([]);
  });

  it.each([
    ["最好", ["很好", "挺不错"]],
    ["年化收益", ["历史收益（不代表未来）"]],
    ["AI 洗稿", ["原创改写"]],
    ["不是词", []],
    ["constructor", []],
  ])("replacementsFor(%s)", (word, expected) => {
    expect(replacementsFor(word)).toEqual(expected);
  });
});
