import { describe, expect, it } from "vitest";
import { chapterOfBlock, hasNote, HIGHLIGHT_COLORS, makePageNote, markColor, markId, pageNoteText, pdfAnnotationMarkId, randomIdPart } from "./mark";

const fixed = (r: number) => () => r;

describe("mark ids", () => {
  it.each([
    ["one mark of a highlight", 1_700_000_000_000, 0.123456789, undefined, "m_loyw3v28_4fzzz"],
    ["segment 2 of a highlight", 1_700_000_000_000, 0.123456789, 2, "m_loyw3v28_4fzzz_2"],
    ["a random fraction with few digits", 36, 0.5, undefined, "m_10_i"],
  ])("%s", (_name, t, r, segment, id) => {
    expect(markId(t, fixed(r), segment)).toBe(id);
  });

  it("takes at most five random characters", () => {
    for (const r of [0, 0.5, 0.999999999, 1e-9]) expect(randomIdPart(fixed(r)).length).toBeLessThanOrEqual(5);
    expect(randomIdPart(fixed(0.123456789))).toBe("4fzzz");
  });

  it("gives an imported PDF annotation the same id every time, from its rounded origin", () => {
    expect(pdfAnnotationMarkId("bk1", 3, "Highlight", 72.4, 100.6)).toBe("pdfa_bk1_3_Highlight_72_101");
    expect(pdfAnnotationMarkId("bk1", 3, "Highlight", 72.4, 100.6)).toBe(pdfAnnotationMarkId("bk1", 3, "Highlight", 71.6, 101.4));
  });
});

describe("chapterOfBlock", () => {
  const toc = [
    { title: "序", blockIdx: 2 },
    { title: "第一章", blockIdx: 5 },
    { title: "第一节", blockIdx: 5 },
    { title: "第二章", blockIdx: 9 },
  ];
  it.each([
    ["before the first entry", 1, undefined],
    ["at the first entry", 2, "序"],
    ["two entries on one block: the later", 5, "第一节"],
    ["between entries", 8, "第一节"],
    ["after the last entry", 40, "第二章"],
  ])("%s", (_name, block, title) => {
    expect(chapterOfBlock(toc, block)).toBe(title);
  });

  it("stops at the first entry beyond the block, even when a later one goes back", () => {
    expect(chapterOfBlock([{ title: "A", blockIdx: 1 }, { title: "B", blockIdx: 9 }, { title: "C", blockIdx: 3 }], 4)).toBe("A");
  });

  it("gives none without entries", () => {
    expect(chapterOfBlock([], 3)).toBeUndefined();
  });
});

describe("page notes", () => {
  it("on a PDF page: the page index as block and the page label", () => {
    const m = makePageNote({ bookId: "bk", page: 9, anchor: null, now: 1000, random: fixed(0.5) });
    expect(m).toEqual({ id: "m_rs_i", bookId: "bk", blockIdx: 9, start: 0, end: 0, text: "本页笔记（第 10 页）", color: "yellow", note: "", createdAt: 1000 });
  });

  it("on a text page: the block of the page's first line and the paragraph label", () => {
    const m = makePageNote({ bookId: "bk", page: 0, anchor: { blockIdx: 17 }, now: 1000 });
    expect(m).toMatchObject({ blockIdx: 17, start: 0, end: 0, text: "本段笔记（第 1 页）" });
    expect(pageNoteText(4, true)).toBe("本段笔记（第 5 页）");
  });
});

describe("colours and notes", () => {
  it("lists the four colours in palette order with their chips", () => {
    expect(HIGHLIGHT_COLORS.map((c) => [c.key, c.name, c.chip])).toEqual([
      ["yellow", "黄色", "#ffd54a"],
      ["green", "绿色", "#81c784"],
      ["blue", "蓝色", "#64b5f6"],
      ["red", "红色", "#e57373"],
    ]);
  });

  it.each([["green", "green"], ["purple", "yellow"], ["", "yellow"], [undefined, "yellow"]])("colour %s is drawn %s", (c, drawn) => {
    expect(markColor(c)).toBe(drawn);
  });

  it.each([["", false], ["   \n", false], [" 想法 ", true]])("note %j has a note: %s", (note, yes) => {
    expect(hasNote({ note })).toBe(yes);
  });
});
