import { describe, expect, it } from "vitest";
import { BUILTIN_LEXICON, LEXICON_WHITELIST } from "./lexicon";
import { countSeverities, matchLexicon, splitByMatches } from "./matcher";
import { maskQuoted } from "./maskQuoted";
import type { LexiconEntry, Severity } from "./types";

const e = (word: string, severity: Severity = "warn", category = "极限词"): LexiconEntry => ({ word, category, severity, suggest: [] });
const brief = (text: string, entries: readonly LexiconEntry[] = BUILTIN_LEXICON, whitelist = LEXICON_WHITELIST) =>
  matchLexicon(text, entries, whitelist).map((m) => `${m.word}@${m.index}:${m.severity}`);

describe("matchLexicon", () => {
  it.each([
    ["a whitelisted phrase hides the word inside it", "这是第一章", []],
    ["the word outside a whitelisted phrase", "第一名", ["第一@0:warn"]],
    ["both letter cases, reported as the winning entry", "加V 加v", ["加V@0:error", "加V@3:error"]],
    ["vx in any case", "VX Vx", ["VX@0:error", "VX@3:error"]],
    ["the longer of two words at one position", "全网最低价", ["全网最低价@0:warn"]],
    ["words in text order", "必读，治疗", ["必读@0:warn", "治疗@3:error"]],
  ])("%s", (_name, text, expected) => {
    expect(brief(text)).toEqual(expected);
  });

  it.each([
    ["the covering match takes a higher severity and category", [e("全网最低价", "warn", "极限词"), e("全网最低", "error", "站外")], ["全网最低价@0:error"], "站外"],
    ["the covering match keeps its own when it ranks higher", [e("全网最低价", "error", "A"), e("最低", "info", "B")], ["全网最低价@0:error"], "A"],
    ["partly overlapping words are both kept", [e("ABC"), e("BCD")], ["ABC@0:warn", "BCD@1:warn"], "极限词"],
  ])("%s", (_name, entries, expected, category) => {
    const text = entries[0].word === "ABC" ? "ABCD" : "全网最低价";
    expect(brief(text, entries, [])).toEqual(expected);
    expect(matchLexicon(text, entries)[0].category).toBe(category);
  });

  it("keeps the first entry of a word and skips empty words", () => {
    const entries = [e("", "error"), e("Ab", "info", "first"), e("aB", "error", "second")];
    expect(matchLexicon("xAB", entries)).toEqual([{ word: "Ab", index: 1, length: 2, category: "first", severity: "info", suggest: [] }]);
  });

  it("drops only matches wholly inside a whitelist range, found case-insensitively and overlapping", () => {
    const entries = [e("ab"), e("cd")];
    expect(brief("xABx abc", entries, ["xab"])).toEqual(["ab@5:warn"]);
    expect(brief("abcd", entries, ["bc"])).toEqual(["ab@0:warn", "cd@2:warn"]);
  });

  it("reuses the automaton for the same list and rebuilds it for another", () => {
    const one = [e("甲")];
    const two = [e("乙")];
    expect(brief("甲乙", one, [])).toEqual(["甲@0:warn"]);
    expect(brief("甲乙", two, [])).toEqual(["乙@1:warn"]);
    expect(brief("甲乙", one, [])).toEqual(["甲@0:warn"]);
  });

  it("finds words that end inside longer ones through the failure links", () => {
    const entries = [e("she"), e("he"), e("hers")];
    expect(brief("ushers", entries, [])).toEqual(["she@1:warn", "hers@2:warn"]);
  });

  it.each([
    ["", BUILTIN_LEXICON],
    ["第一", []],
  ])("an empty text or list yields nothing (%j)", (text, entries) => {
    expect(matchLexicon(text, entries as LexiconEntry[])).toEqual([]);
  });
});

describe("BUILTIN_LEXICON", () => {
  it("holds each word once, in 24 categories", () => {
    expect(BUILTIN_LEXICON).toHaveLength(1594);
    expect(new Set(BUILTIN_LEXICON.map((x) => x.word)).size).toBe(1594);
    expect(new Set(BUILTIN_LEXICON.map((x) => x.category)).size).toBe(24);
  });

  it.each([
    ["极限词", 178], ["违禁/引流", 165], ["医疗/金融敏感", 57], ["谐音变体", 55], ["广告法极限词", 123], ["站外导流", 136],
    ["健康功效", 180], ["金融诱导", 128], ["教育培训承诺", 67], ["房产/兼职", 78], ["玄学营销", 69], ["平台导流", 25],
    ["平台限流", 45], ["虚假促销", 71], ["虚假承诺", 24], ["诱导互动", 25], ["敏感内容", 19], ["AI 造假/伪造", 26],
    ["AI 侵权/搬运", 26], ["AI 营销夸大", 35], ["敏感行业资质", 20], ["灰产/资源", 18], ["投资术语", 21], ["平台名", 3],
  ])("%s has %i words", (category, n) => {
    expect(BUILTIN_LEXICON.filter((x) => x.category === category)).toHaveLength(n);
  });

  it("has 63 whitelist phrases, 61 distinct", () => {
    expect(LEXICON_WHITELIST).toHaveLength(63);
    expect(new Set(LEXICON_WHITELIST).size).toBe(61);
  });
});

describe("maskQuoted", () => {
  const inner = (n: number) => "好".repeat(n - 2) + "必读";
  it.each([
    ["「", "」", 400, true],
    ["『", "』", 3, true],
    ["“", "”", 400, true],
    ["「", "」", 401, false],
  ])("%s…%s with %i characters masked: %s", (open, close, n, masked) => {
    const text = `前${open}${inner(n)}${close}后`;
    const out = maskQuoted(text);
    expect(out).toHaveLength(text.length);
    expect(out === `前${open}${"\u3000".repeat(n)}${close}后`).toBe(masked);
    expect(brief(out).length).toBe(masked ? 0 : 1);
  });

  it("leaves passages of two characters or fewer", () => {
    expect(maskQuoted("「必读」")).toBe("「必读」");
  });
});

describe("countSeverities and splitByMatches", () => {
  const text = "必读，加微信，抄底";
  const matches = matchLexicon(text, BUILTIN_LEXICON, LEXICON_WHITELIST);

  it("counts by severity", () => {
    expect(countSeverities(matches)).toEqual({ error: 1, warn: 1, info: 1 });
  });

  it("cuts the text into plain and matched segments that rebuild it", () => {
    const segments = splitByMatches(text, matches);
    expect(segments.map((s) => (s.match ? `[${s.text}]` : s.text)).join("")).toBe("[必读]，[加微信]，[抄底]");
    expect(splitByMatches("无", [])).toEqual([{ text: "无" }]);
  });

  it("skips a match that starts inside the previous one", () => {
    const ms = matchLexicon("ABCD", [e("ABC"), e("BCD")]);
    expect(splitByMatches("ABCD", ms).map((s) => s.text)).toEqual(["ABC", "D"]);
  });
});
