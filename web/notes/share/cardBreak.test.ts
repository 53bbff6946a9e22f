import { describe, expect, it } from "vitest";
import { breakCardLinesGreedy, breakCardLinesOptimal, ellipsize, optimalBreaks, wrapByChars } from "./cardBreak";
import { fitQuoteText, fitSentenceLines, fitTextBox } from "./cardFit";
import { NO_LINE_END, NO_LINE_START } from "./breakSets";
import { splitScriptRuns, parseFontSpec, drawMixedText, mixedTextWidth } from "./mixedText";
import { fakeCtx } from "./testkit/fakeCtx";

const CORPUS = [
  "学习的本质，是改变自己看待世界的方式，而不是记住更多的知识。",
  "真正的自由，不是想做什么就做什么，而是不想做什么就可以不做什么。",
  "你所浪费的今天，是昨天死去的人奢望的明天；你所厌恶的现在，是未来的你回不去的曾经。",
  "他说：“《原则》这本书，我读了三遍。”然后，他又补充了一句——“每一遍都不一样！”",
  "用 AI 读书的人越来越多，但 ChatGPT 并不能替你思考，认知的边界只能靠自己突破。",
  "慢慢来，比较快。",
  "世界上只有一种真正的英雄主义，那就是在认清生活的真相之后，依然热爱生活。",
  "「长期主义」不是口号，而是每天的选择：复利、杠杆、耐心，缺一不可……",
  "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
];
const WIDTHS = [5, 7, 9, 12, 16];

const breakers = {
  greedy: (ctx: ReturnType<typeof fakeCtx>, t: string, w: number) => breakCardLinesGreedy(ctx, t, w),
  "greedy, clause first": (ctx: ReturnType<typeof fakeCtx>, t: string, w: number) => breakCardLinesGreedy(ctx, t, w, true),
  optimal: (ctx: ReturnType<typeof fakeCtx>, t: string, w: number) => breakCardLinesOptimal(ctx, t, w),
};

describe.each(Object.entries(breakers))("%s breaker", (_name, breaker) => {
  it("keeps kinsoku over a corpus and loses no text", () => {
    const ctx = fakeCtx();
    ctx.font = "600 10px serif";
    for (const text of CORPUS)
      for (const chars of WIDTHS) {
        const lines = breaker(ctx, text, chars * 10);
        const where = `${text} @ ${chars}`;
        expect(lines.join("").replace(/\s/g, ""), where).toBe(text.replace(/\s/g, ""));
        lines.forEach((l, i) => {
          if (i > 0) expect(NO_LINE_START.has(Array.from(l)[0]), `${where}: line starts with a closing mark: ${l}`).toBe(false);
          const cs = Array.from(l);
          if (i < lines.length - 1 && cs.length > 2) expect(NO_LINE_END.has(cs[cs.length - 1]), `${where}: line ends with an opening mark: ${l}`).toBe(false);
        });
      }
  });

  it("never breaks inside 本质", () => {
    const ctx = fakeCtx();
    ctx.font = "600 10px serif";
    for (const chars of [3, 4, 5, 6, 7])
      for (const line of breaker(ctx, "学习的本质是改变自己看待世界的方式", chars * 10)) {
        expect(line.endsWith("本"), `${chars}: ${line}`).toBe(false);
        expect(line.startsWith("质"), `${chars}: ${line}`).toBe(false);
      }
  });

  it("ends when a character is wider than the line", () => {
    const ctx = fakeCtx();
    ctx.font = "600 40px serif";
    expect(breaker(ctx, "字很大的一句话", 20).join("")).toBe("字很大的一句话");
  });
});

describe("breakers", () => {
  it("sends long, multi-paragraph and very short texts to the greedy breaker", () => {
    const ctx = fakeCtx();
    ctx.font = "600 10px serif";
    expect(optimalBreaks(ctx, "一二三四五六七八九十".repeat(14) + "一", 100)).toBeNull();
    expect(optimalBreaks(ctx, "一二三四五六七八九十".repeat(14), 100)).not.toBeNull();
    expect(optimalBreaks(ctx, "第一段\n第二段", 100)).toBeNull();
    expect(optimalBreaks(ctx, "短", 100)).toBeNull();
    expect(breakCardLinesOptimal(ctx, "第一段话\n第二段话", 100)).toEqual(["第一段话", "第二段话"]);
    expect(breakCardLinesOptimal(ctx, "   ", 100)).toEqual([]);
  });

  it("prefers breaking after a clause end", () => {
    const ctx = fakeCtx();
    ctx.font = "600 10px serif";
    expect(breakCardLinesGreedy(ctx, "慢慢来，比较快。欲速则不达。", 90)).toEqual(["慢慢来，比较快。", "欲速则不达。"]);
    expect(breakCardLinesOptimal(ctx, "慢慢来，比较快。欲速则不达。", 90)).toEqual(["慢慢来，比较快。", "欲速则不达。"]);
  });

  it("gives a short last line a few characters of the line before", () => {
    const ctx = fakeCtx();
    ctx.font = "600 10px serif";
    const lines = breakCardLinesGreedy(ctx, "一二三四五六七八九十一二三四五六七八九十甲乙", 100);
    expect(Array.from(lines[lines.length - 1]).length).toBeGreaterThanOrEqual(5);
    expect(lines.join("")).toBe("一二三四五六七八九十一二三四五六七八九十甲乙");
  });

  it("wraps by characters per paragraph", () => {
    const ctx = fakeCtx();
    ctx.font = "400 10px serif";
    expect(wrapByChars(ctx, "一二三四五\n六", 30)).toEqual(["一二三", "四五", "六"]);
  });

  it("ellipsizes from the end", () => {
    const ctx = fakeCtx();
    ctx.font = "400 10px serif";
    expect(ellipsize(ctx, "一二三", 30)).toBe("一二三");
    expect(ellipsize(ctx, "一二三四五", 30)).toBe("一二…");
  });
});

describe("mixed Chinese and Latin text", () => {
  it("splits runs and parses fonts", () => {
    expect(splitScriptRuns("用AI 读").map((r) => r.kind)).toEqual(["other", "latin", "space", "other"]);
    expect(parseFontSpec("600 44px serif")).toEqual({ size: 44, weight: "600" });
    expect(parseFontSpec("bold 12px sans")).toEqual({ size: 12, weight: "bold" });
    expect(parseFontSpec("serif")).toEqual({ size: 40, weight: "400" });
  });

  it("sets Latin runs larger in the Latin font and advances spaces by a fixed amount", () => {
    const ctx = fakeCtx();
    ctx.font = "600 100px serif";
    const end = drawMixedText(ctx, "用 AI", 0, 0);
    expect(ctx.drawn.map((d) => d.text)).toEqual(["用", "AI"]);
    expect(ctx.drawn[1].font).toMatch(/^600 108px Inter/);
    expect(ctx.drawn[1].x).toBeCloseTo(126);
    expect(end).toBeCloseTo(100 + 26 + 2 * 0.6 * 108);
    expect(mixedTextWidth(ctx, "用 AI")).toBeCloseTo(end);
    expect(ctx.font).toBe("600 100px serif");
  });
});

describe("fitting", () => {
  it("takes the first size that fits, else the last", () => {
    const ctx = fakeCtx();
    const fit = fitTextBox(ctx, "一二三四五六七八九十", 100, 100, [40, 20, 10], "serif");
    expect(fit.size).toBe(20); // 20px: 5 a line, 2 lines × 34 ≤ 100
    expect(fit.lines).toEqual(["一二三四五", "六七八九十"]);
    expect(fitTextBox(ctx, "一".repeat(200), 100, 10, [40, 20], "serif").size).toBe(20);
  });

  it("fits quotes with the minimum-cost breaker and sentence lines when every sentence fits", () => {
    const ctx = fakeCtx();
    const text = "慢慢来，比较快。欲速则不达。";
    const fit = fitQuoteText(ctx, text, 300, 400, [60, 50, 40, 30], "serif");
    expect(fit.lines.join("")).toBe(text);
    expect(fit.lines.length * fit.lineHeight).toBeLessThanOrEqual(400);
    const bySentence = fitSentenceLines(ctx, text, 300, 400, [60, 50, 40, 30], "serif");
    expect(bySentence?.lines).toEqual(["慢慢来，", "比较快。", "欲速则不达。"]);
    expect(bySentence?.size).toBe(50);
    expect(fitSentenceLines(ctx, "只有一句话，没有第二句", 300, 400, [60], "serif")).toBeNull();
  });
});
