import { describe, expect, it } from "vitest";
import { checkHeadline, pickHeadline, pickInsightBody, sharesBigrams } from "./insightText";
import { insightCardTexts, insightDate } from "./insightCards";
import { titleLines } from "./bigTitleCover";
import { findOccurrences, highlightWords, layoutNoteLines } from "./digestCard";
import { quoteCardFileName } from "./quoteCard";
import { quoteZipEntryName } from "./quoteZip";
import { fakeCtx } from "./testkit/fakeCtx";

describe("insight card texts", () => {
  it("labels a single card 核心观点 and several 论据 n / total", () => {
    const p = { quote: "学习的本质是改变自己。", body: "因为学习的本质不是记忆，而是改变。" };
    expect(insightCardTexts({ paragraphs: [p] }).map((t) => t.label)).toEqual(["核心观点"]);
    expect(insightCardTexts({ paragraphs: [p, p, { quote: "", body: "x" }] }).map((t) => t.label)).toEqual(["论据 1 / 2", "论据 2 / 2"]);
    expect(insightCardTexts({ paragraphs: [p, p, p, p] })).toHaveLength(3);
    expect(insightCardTexts({ paragraphs: [] })).toEqual([]);
  });

  it.each([
    ["reasoning about the quote", "学习的本质是改变，所以要行动起来。", "学习的本质是改变，所以要行动起来。"],
    ["repeats the quote", "学习的本质是改变自己。", ""],
    ["shares no character pair", "因为天气很好所以出去走走吧。", ""],
    ["no reasoning word", "学习的方式是改变自己的习惯方法。", ""],
    ["too short", "所以本质", ""],
  ])("body: %s", (_name, body, out) => {
    expect(pickInsightBody(body, "学习的本质是改变自己。", "学习的本质")).toBe(out);
  });

  it("leaves off a body already used on an earlier card", () => {
    const body = "学习的本质是改变，所以要行动起来。";
    expect(pickInsightBody(body, "学习的本质是改变自己。", "x", [body])).toBe("");
    expect(sharesBigrams("学习的本质", "本质的学习")).toBe(true);
    expect(sharesBigrams("学习", "学习的本质")).toBe(false);
  });

  it("picks a claim as the headline", () => {
    expect(pickHeadline("")).toBe("核心观点");
    expect(pickHeadline("如果你愿意，真正的自由是自律，我们一起努力吧")).toBe("真正的自由是自律");
    expect(pickHeadline("短。也短。")).toBe("短");
  });

  it("replaces a headline that is a fragment cut from the quote", () => {
    const quote = "学习的本质是改变自己看待世界的方式。";
    expect(checkHeadline("学习的本质是改变", quote)).toBe(pickHeadline(quote));
    expect(checkHeadline("学习的本质是改变自己看待世界的方式", quote)).toBe("学习的本质是改变自己看待世界的方式");
    expect(checkHeadline("另一个标题", quote)).toBe("另一个标题");
  });

  it("writes the local date without leading zeros", () => {
    expect(insightDate(new Date(2026, 4, 7))).toBe("2026 年 5 月 7 日");
  });
});

describe("big-title lines", () => {
  it.each([
    ["六个字的标题", ["六个字的标题"]],
    ["七个字的大标题", ["七个字的", "大标题"]],
    ["一二三四五六七八九十一二三四五六七八九十一二", ["一二三四五六", "七八九十一二", "三四五六七", "八九十一二"]],
    ["a｜b", ["a", "b"]],
    ["第一行|第二行\n第三行\n\n第四行\n第五行", ["第一行", "第二行", "第三行", "第四行"]],
    ["  ", ["金句封面"]],
    ["｜", ["金句封面"]],
  ])("titleLines(%j)", (title, lines) => expect(titleLines(title)).toEqual(lines));
});

describe("digest card text", () => {
  it("finds non-overlapping occurrences of the highlight words", () => {
    expect(highlightWords("财务自由,心境、 好")).toEqual(["财务自由", "心境", "好"]);
    expect([...findOccurrences("财务自由带来心境的自由", ["财务自由", "心境"])].sort((a, b) => a - b)).toEqual([0, 1, 2, 3, 6, 7]);
    expect([...findOccurrences("aaaa", ["aa"])]).toEqual([0, 1, 2, 3]);
  });

  it("keeps closing marks at a line's end and lets a one-character last line borrow up to four", () => {
    const ctx = fakeCtx();
    ctx.font = "400 10px serif";
    const lines = layoutNoteLines(ctx, "一二三四五六七八九十甲乙".repeat(2) + "好", 120);
    expect(lines.map((l) => l.join(""))).toEqual(["一二三四五六七八九十甲乙", "一二三四五六七八九", "十甲乙好"]);
    expect(layoutNoteLines(ctx, "一二三四五六七八九十。再说一下吧", 100).map((l) => l.join(""))).toEqual(["一二三四五六七八九十。", "再说一下吧"]);
    // the line before would keep fewer than 8: no borrowing
    expect(layoutNoteLines(ctx, "一二三四五六七八九十好", 90).map((l) => l.join(""))).toEqual(["一二三四五六七八九", "十好"]);
  });
});

describe("file names", () => {
  it("names quote cards and ZIP entries without unsafe characters", () => {
    expect(quoteCardFileName("原则", "a/b?c")).toBe("quillmar-card-原则-a_b_c.png");
    expect(quoteCardFileName("书", 'a/?:*"<>|b')).toBe("quillmar-card-书-a_b.png");
    expect(quoteCardFileName("书", "一".repeat(60))).toBe(`quillmar-card-书-${"一".repeat(38)}.png`);
    expect(quoteZipEntryName("  ")).toBe("quote");
    expect(quoteZipEntryName("a\\b:" + "长".repeat(40))).toBe("a_b_" + "长".repeat(26));
  });
});
