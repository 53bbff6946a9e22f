import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, sampleBlocks, type FakePlatform, type RecordingCanvas } from "../testkit/fakes";
import type { BookBlock, TocNode } from "../types";
import { FlowBook, pagePadding } from "./FlowBook";

let fake: FakePlatform;
afterEach(() => fake.restore());

function book(blocks: BookBlock[] = sampleBlocks(60), toc: TocNode[] = []) {
  const b = new FlowBook("paper");
  b.setContent(blocks, toc);
  return b;
}
const W = 400;
const H = 600;

describe("first layout and background layout", () => {
  beforeEach(() => (fake = installFakePlatform()));

  it("lays out at least six pages for page 0, then the rest in timer slices, calling back once", async () => {
    fake.restore();
    fake = installFakePlatform({ step: 1 });
    const b = book();
    let done = 0;
    await b.render(0, W, H, 1, undefined, () => done++);
    expect(b.partial).toBe(true);
    expect(b.pageCount).toBeGreaterThanOrEqual(6);
    const partialCount = b.pageCount;
    expect(fake.pendingTimers()).toBe(1);
    expect(fake.flush()).toBeGreaterThan(1);
    expect(done).toBe(1);
    expect(b.partial).toBe(false);
    expect(b.pageCount).toBeGreaterThan(partialCount);
    expect(b.layoutCache.has(b.key)).toBe(true);
  });

  it("calls back every caller of a layout still being made, once each", async () => {
    const b = book(sampleBlocks(300));
    const done: string[] = [];
    await b.render(0, W, H, 1, undefined, () => done.push("first"));
    expect(b.partial).toBe(true);
    // the view drawn again (its first call-back dropped), and a relayout asked for with the same key
    await b.render(0, W, H, 1, undefined, () => done.push("again"));
    expect(b.layoutAround(b.lineAtPage(1), undefined, W, H, () => done.push("around"))).toBe(1);
    await b.render(1, W, H, 1);
    fake.flush();
    expect(done).toEqual(["first", "again", "around"]);
    expect(b.partial).toBe(false);
  });

  it("gives its contents before the first layout, every entry on page 1 until then", async () => {
    const toc = [
      { title: "一", blockIndex: 0, children: [] },
      { title: "二", blockIndex: 40, children: [] },
    ];
    const b = book(sampleBlocks(60), toc);
    expect(b.toc).toEqual([
      { title: "一", page: 1, children: [] },
      { title: "二", page: 1, children: [] },
    ]);
    b.paginateWith(undefined, W, H);
    expect(b.toc[1].page).toBeGreaterThan(1);
  });

  it("asks for page 40 first and gets at least 42 pages", async () => {
    const b = book();
    await b.render(40, W, H, 1);
    expect(b.pageCount).toBeGreaterThanOrEqual(42);
  });

  it("completes at once for a page beyond the partial layout, calling the job's waiter back then and never again", async () => {
    const b = book();
    let done = 0;
    await b.render(0, W, H, 1, undefined, () => done++);
    const complete = b.pageCount;
    expect(complete).toBeLessThan(11);
    const canvas = (await b.render(10, W, H, 1)) as unknown as RecordingCanvas;
    expect(b.partial).toBe(false);
    expect(b.bgJob).toBeNull();
    // the reader hears that the layout is complete (its page count final), whichever way it completed
    expect(done).toBe(1);
    fake.flush();
    expect(done).toBe(1);
    expect(canvas.calls.some((c) => c.args[0] === `11 / ${b.pageCount}`)).toBe(true);
  });

  it("drops a background result whose key is no longer current", async () => {
    const b = book();
    let done = 0;
    await b.render(0, W, H, 1, undefined, () => done++);
    await b.render(0, W, H, 1, { fontSize: 24 });
    fake.flush();
    expect(done).toBe(0);
    expect(b.layoutCache.size).toBe(1);
  });

  it("renders a blank canvas with no pages for a book without blocks", async () => {
    const b = book([]);
    const c = (await b.render(0, 300.4, 200.6, 2)) as unknown as RecordingCanvas;
    expect([c.width, c.height]).toEqual([601, 401]);
    expect(b.pageCount).toBe(0);
    expect(b.lineAtPage(0)).toBeNull();
  });
});

describe("idle slices", () => {
  async function slices(opts: { idle: boolean; remaining?: number }) {
    fake = installFakePlatform({ idle: opts.idle, step: 1 });
    const b = book(sampleBlocks(80));
    await b.render(0, W, H, 1);
    const n = fake.flush({ idleRemaining: opts.remaining });
    fake.restore();
    return n;
  }

  it("uses the idle callback with a 200 ms timeout and a budget clamped to 4–12 ms; 6 ms on timers", async () => {
    const short = await slices({ idle: true, remaining: 0 });
    const timer = await slices({ idle: false });
    const long = await slices({ idle: true, remaining: 100 });
    expect(short).toBeGreaterThan(timer);
    expect(timer).toBeGreaterThan(long);
    fake = installFakePlatform({ idle: true });
    await book().render(0, W, H, 1);
    expect(fake.idleTimeouts).toEqual([200]);
  });
});

describe("a layout change around the reader's place", () => {
  beforeEach(() => (fake = installFakePlatform()));

  /** The text of the line holding a position on a page, or null when no line of the page holds it. */
  const lineHolding = (b: FlowBook, page: number, a: { blockIdx: number; offset: number }) =>
    b.pages[page]?.lines.find((l) => l.block === a.blockIdx && l.start <= a.offset && a.offset < l.start + Math.max(1, l.text.length)) ?? null;

  it("shows the place from a few pages laid out around it, then the complete layout with the place kept", async () => {
    // a book too long to lay out whole within a frame
    const b = book(sampleBlocks(300));
    b.paginateWith({ fontSize: 19 }, W, H);
    const anchor = b.lineAtPage(120)!;
    let done = 0;
    const p = b.layoutAround(anchor, { fontSize: 24 }, W, H, () => done++);
    expect(b.provisional && b.partial).toBe(true);
    const provisionalPages = b.pageCount;
    expect(lineHolding(b, p, anchor)).not.toBeNull();
    // turning on past the provisional pages lays out further without waiting for the whole book
    const canvas = (await b.render(b.pageCount + 1, W, H, 1, { fontSize: 24 })) as unknown as RecordingCanvas;
    expect(b.provisional).toBe(true);
    expect(canvas.calls.some((c) => c.op === "fillText" && / \/ /.test(String(c.args[0])))).toBe(false);
    fake.flush();
    expect(done).toBe(1);
    expect(b.provisional || b.partial).toBe(false);
    const fresh = book(sampleBlocks(300));
    fresh.paginateWith({ fontSize: 24 }, W, H);
    expect(b.pageCount).toBe(fresh.pageCount);
    expect(provisionalPages).toBeLessThan(fresh.pageCount / 5);
    expect(lineHolding(b, b.pageAt(anchor), anchor)).not.toBeNull();
  });

  it("takes a cached layout, or lays a small book out whole, at once; a book without a layout from its start", () => {
    const b = book(sampleBlocks(300));
    b.paginateWith({ fontSize: 19 }, W, H);
    b.paginateWith({ fontSize: 24 }, W, H);
    const anchor = b.lineAtPage(30)!;
    expect(b.layoutAround(anchor, { fontSize: 19 }, W, H)).toBe(b.pageOfLine(anchor));
    expect(b.provisional || b.partial).toBe(false);
    const small = book(sampleBlocks(100));
    small.paginateWith({ fontSize: 19 }, W, H);
    const place = small.lineAtPage(30)!;
    expect(small.layoutAround(place, { fontSize: 22 }, W, H)).toBe(small.pageOfLine(place));
    expect(small.provisional || small.partial).toBe(false);
    const fresh = book(sampleBlocks(100));
    expect(fresh.layoutAround(null, undefined, W, H)).toBe(0);
    expect(fresh.partial && !fresh.provisional).toBe(true);
  });

  it("relays a long book out around its start when the place is not known yet, not whole at once", () => {
    const b = book(sampleBlocks(300));
    b.paginateWith({ fontSize: 19 }, W, H, 6);
    expect(b.layoutAround(null, { fontSize: 24 }, W, H)).toBe(0);
    expect(b.provisional && b.partial).toBe(true);
    expect(b.lineAtPage(0)).toEqual({ blockIdx: 0, offset: 0 });
  });
});

describe("layout cache and keys", () => {
  beforeEach(() => (fake = installFakePlatform()));
  const A = { fontSize: 18 };
  const B = { fontSize: 20 };
  const C = { fontSize: 22 };

  it("reuses a cached layout, evicts first-in first-out, and ignores the theme", async () => {
    const b = book();
    b.paginateWith(A, W, H);
    const pagesA = b.pages;
    b.paginateWith(B, W, H);
    b.paginateWith(A, W, H);
    expect(b.pages).toBe(pagesA);
    b.paginateWith(C, W, H);
    expect([...b.layoutCache.keys()]).toEqual([b.layoutKey(B, W, H), b.layoutKey(C, W, H)]);
    expect(b.layoutKey({ ...A, theme: "night" }, W, H)).toBe(b.layoutKey(A, W, H));
    expect(b.layoutKey(undefined, 400.4, 599.6)).toBe("400|600|19|1.9|0.6|2|serif|40|");
  });

  it.each([
    [800, 60, 28],
    [800, 5, 12],
    [800, undefined, 40],
    [1200, 60, 60],
    [1200, 5.4, 12],
    [1200, Number.NaN, 40],
  ])("viewport %i with margin %s pads %i", (viewport, margin, pad) => {
    expect(pagePadding(margin, viewport)).toBe(pad);
    fake.restore();
    fake = installFakePlatform({ viewport });
    expect(book().layoutKey({ margin }, W, H).split("|")[7]).toBe(String(pad));
  });

  it("gives a TOC node past the last block page 1 and others their block's page", () => {
    const blocks = sampleBlocks(20);
    const b = book(blocks, [
      { title: "尾", blockIndex: 10_000, children: [] },
      { title: "章", blockIndex: 70, children: [{ title: "节", blockIndex: 71, children: [] }] },
    ]);
    b.paginateWith(undefined, W, H);
    expect(b.toc[0].page).toBe(1);
    expect(b.toc[1].page).toBe(b.blockStartPage[70] + 1);
    expect(b.toc[1].children[0].page).toBe(b.blockStartPage[71] + 1);
    expect(b.tocBlockIndexes()).toEqual([
      { title: "尾", blockIdx: 10_000 },
      { title: "章", blockIdx: 70 },
      { title: "节", blockIdx: 71 },
    ]);
  });
});

describe("positions", () => {
  beforeEach(() => (fake = installFakePlatform()));

  it("finds pages of lines, blocks and marks in the current layout", () => {
    const b = book();
    b.paginateWith(undefined, W, H);
    const p = 7;
    const anchor = b.lineAtPage(p)!;
    expect(b.pageOfLine(anchor)).toBe(p);
    expect(b.pageOfLine({ blockIdx: anchor.blockIdx, offset: anchor.offset + 1 })).toBe(b.pageOfBlock(anchor.blockIdx));
    expect(b.pageOfMark({ blockIdx: anchor.blockIdx, start: anchor.offset, end: anchor.offset + 2 })).toBe(p);
    expect(b.pageOfBlock(99_999)).toBe(0);
  });

  it("answers hit tests and rectangles on a page of the partial layout without completing it", async () => {
    const b = book();
    await b.render(0, W, H, 1);
    const hit = b.hitTest(0, W, H, 100, b.pages[0].lines[1].y);
    expect(hit).toEqual({ block: b.pages[0].lines[1].block, offset: expect.any(Number) });
    expect(b.partial).toBe(true);
    expect(b.markRects(0, W, H, { blockIdx: hit!.block, start: 0, end: 3 }).length).toBeGreaterThan(0);
    expect(b.hitTest(500, W, H, 0, 0)).toBeNull();
    expect(b.partial).toBe(false);
  });
});

describe("text, search and full text", () => {
  beforeEach(() => (fake = installFakePlatform()));
  const img: BookBlock = { type: "img", image: null, ratio: 1, alt: "插图" };

  it("reads ranges and spans, skipping images", () => {
    const b = book([{ type: "p", text: "天地玄黄" }, img, { type: "p", text: "宇宙洪荒" }]);
    expect(b.textOfRange({ blockIdx: 1, start: 0, end: 1e9 })).toBe("");
    expect(b.textOfRange({ blockIdx: 0, start: 0, end: 1e9 })).toBe("天地玄黄");
    expect(b.textOfRange({ blockIdx: 9, start: 0, end: 1 })).toBe("");
    expect(b.segmentsOfSpan({ b1: 0, o1: 2, b2: 2, o2: 2 })).toEqual([
      { blockIdx: 0, start: 2, end: 4 },
      { blockIdx: 2, start: 0, end: 2 },
    ]);
    expect(b.segmentsOfSpan({ b1: 2, o1: 5, b2: 2, o2: 5 })).toEqual([]);
    expect(b.textOfSpan({ b1: 0, o1: 2, b2: 2, o2: 2 })).toBe("玄黄\n宇宙");
    expect(b.textOfSpan({ b1: 0, o1: 4, b2: 2, o2: 2 })).toBe("宇宙");
  });

  it("finds non-overlapping hits with snippets, at most 500, none for a blank query", async () => {
    const b = book([{ type: "p", text: "ababab" }, { type: "p", text: "x".repeat(30) + "AB" + "y".repeat(40) }, { type: "p", text: "ab ".repeat(600) }]);
    const hits = await b.search(" AB ");
    expect(hits.slice(0, 3).map((h) => [h.blockIdx, h.start, h.end])).toEqual([
      [0, 0, 2],
      [0, 2, 4],
      [0, 4, 6],
    ]);
    expect(hits[3].snippet).toBe("…" + "x".repeat(24) + "AB" + "y".repeat(24));
    expect(hits[0].snippet).toBe("ababab");
    expect(hits).toHaveLength(500);
    expect(await b.search("   ")).toEqual([]);
  });

  it("keeps hit offsets when lower-casing changes a character's length", async () => {
    const b = book([{ type: "p", text: "İstanbul İstanbul" }]);
    const hits = await b.search("stanbul");
    expect(hits.map((h) => h.start)).toEqual([1, 10]);
    expect((await b.search("İST")).map((h) => h.start)).toEqual([0, 9]);
  });

  it("splits full text by detected headings, skipping text before the first", async () => {
    const b = book([{ type: "p", text: "前言文字" }, { type: "p", text: "第一章 开始" }, { type: "p", text: "正文一" }, { type: "p", text: "第二章 继续" }, img]);
    const ft = await b.fullText();
    expect(ft.chapters.map((c) => [c.title, c.level, c.blockIdx])).toEqual([
      ["第一章 开始", 1, 1],
      ["第二章 继续", 1, 3],
    ]);
    expect(ft.text).toBe("第一章 开始\n\n正文一\n\n第二章 继续\n\n插图");
    expect(ft.truncated).toBe(false);
  });

  it("stops at the budget, keeps the first chapter whole, and falls back to one chapter 全文", async () => {
    const toc = [
      { title: "一", blockIndex: 0, children: [] },
      { title: " ", blockIndex: 1, children: [] },
      { title: "二", blockIndex: 1, children: [] },
    ];
    const b = book([{ type: "p", text: "天".repeat(50) }, { type: "p", text: "地".repeat(50) }], toc);
    const ft = await b.fullText(10);
    expect(ft.text).toBe("天".repeat(10));
    expect(ft.truncated).toBe(true);
    expect(ft.chapters).toEqual([{ title: "一", level: 1, blockIdx: 0, text: "天".repeat(50) }]);
    const plain = await book([{ type: "p", text: "甲" }, { type: "p", text: "乙" }]).fullText();
    expect(plain).toEqual({ text: "甲\n\n乙", truncated: false, chapters: [{ title: "全文", level: 1, blockIdx: 0, text: "甲\n\n乙" }] });
  });

  it("drops pages, blocks and the background job on destroy", async () => {
    const b = book();
    await b.render(0, W, H, 1);
    b.destroy();
    expect([b.pageCount, b.getBlocks().length, b.partial, b.bgJob]).toEqual([0, 0, false, null]);
  });
});

describe("flow documents", () => {
  beforeEach(() => (fake = installFakePlatform()));
  describeDocumentContract("flow book with an image", {
    open: async () =>
      book(
        [
          { type: "h1", text: "第一章" },
          { type: "p", text: "ab".repeat(400) },
          { type: "img", image: null, ratio: 0.5, alt: "图" },
          { type: "p", text: "ab".repeat(200) },
        ],
        [{ title: "第一章", blockIndex: 0, children: [] }],
      ),
    textBlock: 1,
    imageBlock: 2,
    textOfTextBlock: "ab".repeat(400),
  });
});
