import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FlowBook } from "../../formats/flow/FlowBook";
import { installFakePlatform, type FakePlatform } from "../../formats/testkit/fakes";
import type { BookBlock, BookDocument } from "../../formats";
import { highlightMarks, markPage, pageNoteFor } from "./makeMarks";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const blocks: BookBlock[] = [
  { type: "p", text: "前言的话。" },
  { type: "h1", text: "第一章" },
  { type: "p", text: "我们今天读书。" },
  { type: "img", image: null, ratio: 1, alt: "插图" },
  { type: "p", text: "明天去公园。" },
  { type: "p", text: "后天在家。" },
];
function flowBook(): FlowBook {
  const b = new FlowBook("paper");
  b.setContent(blocks, [{ title: "第一章", blockIndex: 1, children: [] }]);
  return b;
}
const random = () => 0.5;

describe("highlightMarks", () => {
  it("makes one mark per text block, sharing the time, with segment ids; the picture gives none", () => {
    const marks = highlightMarks(flowBook(), { b1: 2, o1: 2, b2: 5, o2: 2 }, { bookId: "bk", color: "green", now: 36, random });
    expect(marks.map((m) => [m.id, m.blockIdx, m.start, m.end, m.text, m.createdAt, m.chapter])).toEqual([
      ["m_10_i_0", 2, 2, 7, "今天读书。", 36, "第一章"],
      ["m_10_i_1", 4, 0, 6, "明天去公园。", 36, "第一章"],
      ["m_10_i_2", 5, 0, 2, "后天", 36, "第一章"],
    ]);
    expect(marks.every((m) => m.color === "green" && m.note === "")).toBe(true);
  });

  it("a selection ending at offset 0 of the next block makes one mark without a suffix", () => {
    const marks = highlightMarks(flowBook(), { b1: 2, o1: 0, b2: 4, o2: 0 }, { bookId: "bk", color: "yellow", now: 36, random });
    expect(marks.map((m) => [m.id, m.text])).toEqual([["m_10_i", "我们今天读书。"]]);
  });

  it("a mark before the first contents entry has no chapter", () => {
    const [m] = highlightMarks(flowBook(), { b1: 0, o1: 0, b2: 0, o2: 2 }, { bookId: "bk", color: "yellow", now: 1, random });
    expect(m).not.toHaveProperty("chapter");
    expect(m.text).toBe("前言");
  });

  it("a document without segments gives the span's own range as one mark, text or not", () => {
    const doc = { pageCount: 3, pageOfMark: () => 0 } as unknown as BookDocument;
    const marks = highlightMarks(doc, { b1: 4, o1: 3, b2: 4, o2: 9 }, { bookId: "bk", color: "red", now: 1, random });
    expect(marks).toEqual([{ id: "m_1_i", bookId: "bk", blockIdx: 4, start: 3, end: 9, text: "", color: "red", note: "", createdAt: 1 }]);
  });
});

describe("page notes and jumps", () => {
  it("a note on a laid-out page sits on its first paragraph; on a fixed page on the page", async () => {
    const b = flowBook();
    await b.render(0, 400, 600, 1);
    expect(pageNoteFor(b, "bk", 0, 1, random)).toMatchObject({ blockIdx: 0, text: "本段笔记（第 1 页）", start: 0, end: 0 });
    const pdf = { pageCount: 20, pageOfMark: (r: { blockIdx: number }) => r.blockIdx } as unknown as BookDocument;
    expect(pageNoteFor(pdf, "bk", 9, 1, random)).toMatchObject({ blockIdx: 9, text: "本页笔记（第 10 页）" });
  });

  it("jumps to the mark's page, clamped to the book", () => {
    const pdf = { pageCount: 20, pageOfMark: (r: { blockIdx: number }) => r.blockIdx } as unknown as BookDocument;
    expect(markPage(pdf, { blockIdx: 7, start: 0, end: 1 }, 20)).toBe(7);
    expect(markPage(pdf, { blockIdx: 70, start: 0, end: 1 }, 20)).toBe(19);
    expect(markPage(null, { blockIdx: 7, start: 0, end: 1 }, 20)).toBe(0);
  });
});
