import { describe, expect, it } from "vitest";
import { groupMarksByKeyword, localSummary, makeQuoteCard, splitSentences, topKeywords } from "./engine";

describe("local offline engine", () => {
  it("splits sentences at the strong marks and keeps a mark-less text whole", () => {
    expect(splitSentences("第一句。第二句！  第三句；；\n第四?")).toEqual(["第一句", "第二句", "第三句", "第四"]);
    expect(splitSentences("没有句号的一段")).toEqual(["没有句号的一段"]);
    expect(splitSentences("  ")).toEqual([]);
  });

  it.each([
    ["Han runs are cut into three-character pieces", "机会成本很高", 8, ["机会成", "本很高"]],
    ["two-letter words never count; hyphenated words are one", "AI and machine-learning, machine-learning", 8, ["machine-learning"]],
    ["stop words are not counted", "the theory of it", 8, ["theory"]],
    ["most frequent first; ties keep first appearance, English first", "复利效应 habit 复利效应 复利效应 habit 增长曲", 3, ["复利效", "应", "habit"]],
    ["English words are counted before Han pieces for ties", "增长曲 habit", 2, ["habit", "增长曲"]],
  ])("keywords: %s", (_name, text, k, want) => {
    expect(topKeywords(text as string, k as number)).toEqual(want);
  });

  it("summarises: few sentences joined as they are; more get the best three and a keyword line", () => {
    expect(localSummary("一句。两句。")).toBe("一句。两句");
    // all twelve pieces are top keywords, so a sentence scores its distinct pieces (+0.5 in the first 30 %):
    // 4 and 3.5 for the 复利 sentences, then the earliest of the 2s
    const text = "早上好。复利复利复利复利。今天下雨了呀。午饭吃了面条。复利复利复利再来一次。晚上散步去了。";
    const [body, keywords] = localSummary(text).split("\n\n");
    expect(body).toBe("复利复利复利复利。今天下雨了呀。复利复利复利再来一次。");
    expect(keywords).toBe(`关键词：${topKeywords(text, 5).join("、")}`);
  });

  it("makes a quote card with four keyword tags of the quote and the note", () => {
    const card = makeQuoteCard("原则", "  痛苦加反思等于进步  ", " 反思让痛苦有用 ");
    expect(card.quote).toBe("痛苦加反思等于进步");
    expect(card.note).toBe("反思让痛苦有用");
    expect(card.tags.length).toBeLessThanOrEqual(4);
    expect(card.tags).toContain("痛苦加");
  });

  it("groups marks: a taken first keyword moves a mark to its next one without taking it; no keyword is 其他", () => {
    const groups = groupMarksByKeyword([
      { id: "a", text: "复利效应" }, // 复利效, 应 → takes 复利效
      { id: "b", text: "复利效果" }, // 复利效 taken → 果; shares a taken keyword, so 果 is not taken
      { id: "c", text: "" },
      { id: "d", text: "果" }, // 果 is free → joins b's group
    ]);
    expect(groups).toEqual([
      { topic: "复利效", items: ["复利效应"], ids: ["a"] },
      { topic: "果", items: ["复利效果", "果"], ids: ["b", "d"] },
      { topic: "其他", items: [""], ids: ["c"] },
    ]);
  });
});
