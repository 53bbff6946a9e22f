import { describe, expect, it } from "vitest";
import { chapterLabelParts, fitPainText, groupClauses, splitLead } from "./knowledgeText";
import { fakeCtx } from "./testkit/fakeCtx";

const PAIN = "你是不是也这样：下班就刷手机，越刷越累，第二天更没精神";

describe("splitLead", () => {
  it.each([
    [PAIN, "你是不是也这样：", "下班就刷手机，越刷越累，第二天更没精神"],
    ["你有没有过，半夜醒来", "你有没有过，", "半夜醒来"],
    ["你是不是总在拖延", "你是不是", "总在拖延"],
    ["想想看:钱去哪了", "想想看:", "钱去哪了"],
    ["总是拖延", "", "总是拖延"],
  ])("%s", (text, lead, rest) => expect(splitLead(text)).toEqual({ lead, rest }));
});

describe("groupClauses", () => {
  it("keeps the lead alone and puts one clause a line", () => {
    const ctx = fakeCtx();
    ctx.font = "600 40px serif";
    expect(groupClauses(ctx, PAIN, 800, 7)).toEqual(["你是不是也这样：", "下班就刷手机，", "越刷越累，", "第二天更没精神"]);
  });

  it("merges the narrowest adjacent pair (never the lead) until the lines fit", () => {
    const ctx = fakeCtx();
    ctx.font = "600 40px serif";
    // clauses of 3, 2, 2 and 6 characters: the two-character pair merges first
    expect(groupClauses(ctx, "你以为：一二三，四五，六七，八九十一二三", 800, 4)).toEqual(["你以为：", "一二三，", "四五，六七，", "八九十一二三"]);
  });

  it.each([
    ["one clause only", "下班就刷手机", 800, 7],
    ["a clause wider than the line", "下班就刷手机，越刷越累", 200, 7],
    ["no pair narrow enough to merge", "一二三四，五六七八，九十", 330, 1],
  ])("gives null for %s", (_, text, maxW, lines) => {
    const ctx = fakeCtx();
    ctx.font = "600 40px serif";
    expect(groupClauses(ctx, text, maxW, lines)).toBeNull();
  });
});

describe("fitPainText", () => {
  it("lays the lead and clauses out one a line at the first size", () => {
    const fit = fitPainText(fakeCtx(), PAIN, 1000, [52, 48], 6, "serif");
    expect(fit).toEqual({ lines: ["你是不是也这样：", "下班就刷手机，", "越刷越累，", "第二天更没精神"], size: 52, lineHeight: 78 });
  });

  it("cuts a text too long for any size to the allowed lines, ending in …", () => {
    const fit = fitPainText(fakeCtx(), "很长的句子".repeat(40), 400, [52, 48], 4, "serif");
    expect(fit.size).toBe(48);
    expect(fit.lines).toHaveLength(4);
    expect(fit.lines[3].endsWith("…")).toBe(true);
  });
});

describe("chapterLabelParts", () => {
  it.each([
    ["第12章 开启元认知", "第 12 章", "开启元认知"],
    ["第 3 节：习惯", "第 3 节", "习惯"],
    ["第三章·复利", "第三章", "复利"],
    ["序言", "序言", ""],
    ["楔子 —— 开始", "楔子", "开始"],
    ["  后记  写在最后 ", "后记", "写在最后"],
    ["复利的力量", "复利的力量", ""],
    ["", "", ""],
  ])("%j", (chapter, label, rest) => expect(chapterLabelParts(chapter)).toEqual({ label, rest }));
});
