import { describe, expect, it } from "vitest";
import { breakdownChapters, extractSection, type BreakdownChapter } from "./breakdown";
import { buildSeriesBrief } from "./brief";
import { pickQuotes, quoteLevel } from "./quotes";

const chapter = (idx: number, content: string, title = `章${idx + 1}`): BreakdownChapter => ({ idx, title, content });
const excerpt = (...lines: string[]) => ["## 本章论点", "论点不进金句池。", "## 5. **原句摘录**", ...lines, "## 读者痛点", "- 痛点句不进金句池里面"].join("\n");
const s = (n: number, ch = "字") => ch.repeat(n);

describe("extractSection", () => {
  it.each([
    ["a numbered bold heading", "# 第一章\n### 2、**关键概念**\n心流：专注\n\n#### 论证链\n一", "关键概念", "心流：专注\n"],
    ["up to the end of the text", "## 可操作\n- 一\n- 二", "可操作", "- 一\n- 二"],
    ["a hash without a space does not end it", "## 值得质疑\n一\n#话题\n## 原句摘录", "值得质疑", "一\n#话题"],
    ["an absent heading", "## 本章论点\n一", "读者痛点", ""],
    ["five hashes are not a heading", "##### 本章论点\n一", "本章论点", ""],
  ])("%s", (_name, content, heading, want) => {
    expect(extractSection(content, heading)).toBe(want);
  });
});

describe("pickQuotes", () => {
  it.each([
    ["a quoted sentence of 9 characters is skipped", [`- “${s(9)}”`], []],
    ["a quoted sentence of 10 is kept, the rest of the line ignored", [`- “${s(10)}”——第一章`], [s(10)]],
    ["a straight-quoted line without a bullet", [`"${s(12)}" 出自本章`], [s(12)]],
    ["a bulleted line of 81 characters is skipped", [`- ${s(81)}`], []],
    ["a bulleted line of 80 is kept", [`* ${s(80)}`], [s(80)]],
    ["a plain line is not an excerpt", [s(20)], []],
    ["a definition is never a quote", ["- 所谓自律就是在不想做的时候也能开始", "- 是指一个人长期坚持的那种稳定习惯"], []],
    ["bullets, numbers and a chapter tag are stripped", [`1. 「${s(12)}」 [第三章 · 习惯]`], [s(12)]],
  ])("%s", (_name, lines, want) => {
    expect(pickQuotes([chapter(0, excerpt(...lines))]).map((q) => q.text)).toEqual(want);
  });

  it("takes the same sentence once, from the first chapter", () => {
    const same = `- ${s(12, "同")}`;
    const pool = pickQuotes([chapter(0, excerpt(same)), chapter(1, excerpt(same, `- ，${s(12, "同")}`, `- ${s(11, "异")}`))]);
    expect(pool).toEqual([
      { text: s(12, "同"), chapter: "章1", chapterNo: 1, verbatim: true },
      { text: s(11, "异"), chapter: "章2", chapterNo: 2, verbatim: true },
    ]);
  });

  it("stops at the limit without reading later chapters", () => {
    const nine = Array.from({ length: 9 }, (_, i) => `- 第一章的第${i}句原句摘录文字`);
    const later = { idx: 1, title: "", get content(): string { throw new Error("read a later chapter"); } };
    expect(pickQuotes([chapter(0, excerpt(...nine)), later])).toHaveLength(9);
  });

  it("falls back to the thesis sentences as paraphrases only when nothing was copied", () => {
    const ch = chapter(2, "## 本章论点\n习惯是身份的投票，每一次行动都在 投票。你先要相信自己是那种人！短句。\n## 原句摘录\n（无）", "");
    expect(pickQuotes([ch])).toEqual([
      { text: "习惯是身份的投票，每一次行动都在投票。", chapter: "第 3 章", chapterNo: 3, verbatim: false },
      { text: "你先要相信自己是那种人！", chapter: "第 3 章", chapterNo: 3, verbatim: false },
    ]);
    expect(pickQuotes([chapter(0, "## 本章论点\n" + s(61) + "。")])).toEqual([]);
  });
});

it.each([
  [12, "神句"],
  [9, "神句"],
  [8, "优质"],
  [6, "优质"],
  [3, "可用"],
  [2, "普通"],
])("quoteLevel(%d) is %s", (total, want) => {
  expect(quoteLevel(total)).toBe(want);
});

describe("buildSeriesBrief", () => {
  it("writes a line per chapter without its section headings, cut per chapter", () => {
    const brief = buildSeriesBrief([
      chapter(0, "# 开篇\n## 1. **本章论点**\n  习惯  是复利。\n\n## 原句摘录\n- 一句", "起点"),
      chapter(1, "## 关键概念\n", ""),
      chapter(2, s(300), ""),
    ]);
    expect(brief).toBe(`起点：# 开篇 习惯 是复利。 - 一句\n第 3 章：${s(180)}`);
  });

  it("stops after the chapter that passes the total and cuts to it", () => {
    const chapters = Array.from({ length: 30 }, (_, i) => chapter(i, s(180), "章"));
    const brief = buildSeriesBrief(chapters);
    expect(brief).toHaveLength(4000);
    expect(brief.split("\n")).toHaveLength(22);
    expect(buildSeriesBrief(chapters.slice(0, 3), 180, 400).split("\n")).toHaveLength(3);
  });
});

describe("breakdownChapters", () => {
  it("names untitled chapters by number and reads missing content as empty", () => {
    expect(breakdownChapters([{ idx: 0, title: "开端", content: "正文" }, { idx: 1, title: "  " }])).toEqual([
      { idx: 0, title: "开端", content: "正文" },
      { idx: 1, title: "第 2 章", content: "" },
    ]);
  });
});
