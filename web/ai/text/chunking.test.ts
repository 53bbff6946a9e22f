import { afterEach, describe, expect, it, vi } from "vitest";
import type { BookFullText, ChapterText } from "../../formats/types";
import { CHUNK_LIMITS, chunkChapters, cleanText, isFrontMatter } from "./chunking";

const ch = (title: string, text: string, i = 0): ChapterText => ({ title, level: 1, blockIdx: i, text });
const book = (chapters: ChapterText[], text = chapters.map((c) => c.text).join("\n")): BookFullText => ({ text, truncated: false, chapters });
const chunk = (full: BookFullText) => chunkChapters(full, CHUNK_LIMITS.maxChars, CHUNK_LIMITS.maxChunks);
const body = (n: number, seed = "文") => seed.repeat(n);

const toc = (leaders: number, of: number) =>
  Array.from({ length: of }, (_, i) => (i < leaders ? `第${i + 1}章 起点……………… ${i * 10 + 1}` : `正文的第 ${i} 行，写着一件事情。`)).join("\n");

afterEach(() => vi.restoreAllMocks());

describe("front matter", () => {
  it.each([
    ["版权信息", true],
    ["Table of Contents", true],
    ["目录学", true],
    ["目 录", true],
    ["CIP", true],
    ["第一章 开端", false],
    ["", false],
  ])("a chapter titled %j is front matter: %s", (title, dropped) => {
    expect(isFrontMatter(ch(title, "正文"))).toBe(dropped);
  });

  it.each([
    ["six of eight lines are contents", 6, 8, true],
    ["four of eight are not", 4, 8, false],
    ["four lines are too few", 4, 4, false],
  ])("a short chapter where %s", (_n, leaders, of, dropped) => {
    expect(isFrontMatter(ch("第一章", toc(leaders, of)))).toBe(dropped);
  });

  it("a chapter of 4,000 characters or more is not read for contents lines", () => {
    expect(isFrontMatter(ch("序", toc(8, 8) + "\n" + body(4000)))).toBe(false);
  });
});

describe("line cleaning", () => {
  it.each([
    ["12", ""],
    ["— 3 —", ""],
    ["第 12 页", ""],
    ["ISBN 978-7-111-11111-1", ""],
    ["版权所有 侵权必究", ""],
    ["© 2019 某某出版社", ""],
    ["电话：010-12345678", ""],
    ["定价：68.00元", ""],
    ["开 本：787×1092", ""],
    ["http://www.example.com", ""],
    ["目 录", ""],
    ["第三章 结局 .......... 123", ""],
    ["第3章 归来   88", ""],
    ["他说：第一次见到她是在 1998 年。", "他说：第一次见到她是在 1998 年。"],
    ["本书的书号（ISBN）" + "很长".repeat(60), "本书的书号（ISBN）" + "很长".repeat(60)],
  ])("%j becomes %j", (line, out) => {
    expect(cleanText(line)).toBe(out);
  });

  it("keeps lines untrimmed, drops trailing spaces, folds blank runs and trims the whole", () => {
    expect(cleanText("\n  缩进的段落  \r\n12\n\n\n\n下一段\t\n")).toBe("缩进的段落\n\n下一段");
    expect(cleanText("甲\n  乙\n\n\n丙")).toBe("甲\n  乙\n\n丙");
  });

  it("a kept chapter of four contents lines in eight loses those four lines", () => {
    const [c] = chunk(book([ch("第一章", toc(4, 8))]));
    expect(c.chapters[0].text.split("\n")).toHaveLength(4);
    expect(c.text).not.toContain("………");
  });
});

describe("chunking", () => {
  it("a book without chapters is one chunk titled 全文, whatever its length", () => {
    const chunks = chunk(book([], body(30000)));
    expect(chunks.map((c) => [c.title, c.text.length])).toEqual([["全文", 30000 + "【全文】\n".length]]);
  });

  it("three chapters of 4,000 characters give two chunks; one of 20,000 gives one, uncut", () => {
    const three = chunk(book([1, 2, 3].map((i) => ch("第" + i + "章", body(4000), i))));
    expect(three.map((c) => c.chapters.map((x) => x.title))).toEqual([["第1章", "第2章"], ["第3章"]]);
    expect(three[0].text).toBe("【第1章】\n" + body(4000) + "\n\n【第2章】\n" + body(4000));
    const one = chunk(book([ch("", body(20000))]));
    expect(one.map((c) => [c.title, c.text.length])).toEqual([["第 1 段", 20000]]);
  });

  it("60 chapters of 6,000 characters give exactly 40 chunks, one chapter each", () => {
    const chunks = chunk(book(Array.from({ length: 60 }, (_, i) => ch("第" + (i + 1) + "章", body(6000), i))));
    expect(chunks).toHaveLength(40);
    expect(chunks.every((c) => c.chapters.length === 1)).toBe(true);
    expect(chunks[39].title).toBe("第40章");
  });

  it("drops front matter, reports what it removed, and titles an untitled chapter by its place", () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    const chunks = chunk(book([ch("版权信息", "版权所有"), ch("", "第一段正文\n12"), ch("第二章", "第二段正文")]));
    expect(chunks.map((c) => c.title)).toEqual(["第 1 段"]);
    expect(chunks[0].text).toBe("第一段正文\n\n【第二章】\n第二段正文");
    expect(info).toHaveBeenCalledWith("[AI] 已剔除版权/目录内容 7 字");
  });

  it("when every chapter is front matter the whole text is cleaned and used as 全文", () => {
    const full = book([ch("封面", "x"), ch("目录", "第一章……1")], "封面\nISBN 978\n真正的文字");
    expect(chunk(full).map((c) => [c.title, c.text])).toEqual([["全文", "【全文】\n封面\n真正的文字"]]);
  });

  it("a blank book still gives one chunk", () => {
    expect(chunk(book([], "   "))).toEqual([{ title: "全文", text: "【全文】\n", chapters: [ch("全文", "")] }]);
  });
});
