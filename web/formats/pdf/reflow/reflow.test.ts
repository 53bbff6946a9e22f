import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakePlatform, type FakePlatform } from "../../testkit/fakes";
import { emptyMeta, type TocEntry } from "../../types";
import { buildPageGeom, type PdfPageGeom, type RawTextItem } from "../geometry";
import { PdfBook } from "../PdfBook";
import { pdfFixture, usePdfTestRuntime } from "../testkit";
import { reflowPageText, reverseMap } from "./pageText";
import { PdfReflowBook, type ReflowSource } from "./PdfReflowBook";
import { findGaps, splitAt, xyCut } from "./xyCut";

/** A pdf.js text item at (x, top) on a page 800 units high. */
const raw = (str: string, x: number, top: number, w: number, h = 10): RawTextItem => ({ str, transform: [h, 0, 0, h, x, 800 - top - h], width: w, height: h });
const geom = (items: RawTextItem[], w = 600) => buildPageGeom(items, w, 800);
const column = (word: string, x: number, top: number, lines: number, w = 250) =>
  Array.from({ length: lines }, (_, i) => raw(`${word}${i + 1}`, x, top + 14 * i, w));
const order = (g: PdfPageGeom) => reflowPageText(g.items, g.baseW).items.map((it) => it.str);

describe("reading order", () => {
  it("reads the whole left column before the right one across a 20-unit gutter", () => {
    const g = geom([...column("L", 40, 40, 8).flatMap((l, i) => [l, column("R", 310, 40, 8)[i]])]);
    expect(order(g)).toEqual([...column("L", 0, 0, 8), ...column("R", 0, 0, 8)].map((r) => r.str));
  });

  it("splits a header band off first, then the columns below it", () => {
    const header = [raw("Title", 150, 10, 300, 14), raw("Subtitle", 200, 28, 200)];
    const g = geom([...column("R", 310, 80, 6), ...header, ...column("L", 40, 80, 6)]);
    expect(order(g)).toEqual(["Title", "Subtitle", ...column("L", 0, 0, 6).map((r) => r.str), ...column("R", 0, 0, 6).map((r) => r.str)]);
  });

  it("makes no column of a lone page number in the margin", () => {
    const items = [...column("line", 40, 40, 10, 400), raw("7", 560, 100, 6)];
    expect(xyCut(buildPageGeom(items, 600, 800).items, 600)).toHaveLength(1);
    expect(splitAt([{ x: 0, y: 0, w: 1, h: 1 }, { x: 5, y: 0, w: 1, h: 1 }, { x: 9, y: 0, w: 1, h: 1 }], [3, 7], "x")).toBeNull();
  });

  it("cuts at the middles of wide enough empty strips, a centre on a cut going before it", () => {
    const boxes = [
      { x: 0, y: 0, w: 100, h: 10 },
      { x: 200, y: 0, w: 100, h: 10 },
    ];
    expect(findGaps(boxes, "x", 12)).toEqual([150]);
    expect(findGaps(boxes, "x", 150)).toEqual([]);
    expect(findGaps([{ x: 0, y: 0, w: 0, h: 0 }], "x", 12)).toEqual([]);
    const parts = splitAt([...boxes, { x: 140, y: 0, w: 20, h: 1 }, { x: 250, y: 5, w: 1, h: 1 }], [150], "x");
    expect(parts?.map((p) => p.length)).toEqual([2, 2]);
  });
});

describe("page text", () => {
  it.each([
    ["Latin words on consecutive lines get a space", [raw("hello", 0, 0, 30), raw("world", 0, 14, 30)], "hello world", [0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9]],
    ["Chinese lines join without one", [raw("中文", 0, 0, 20), raw("继续", 0, 14, 20)], "中文继续", [0, 1, 2, 3]],
    ["a gap on a line becomes a space", [raw("ab", 0, 0, 20), raw("cd", 40, 0, 20)], "ab cd", [0, 1, -1, 3, 4]],
  ])("%s", (_, items, text, map) => {
    const g = geom(items);
    const pt = reflowPageText(g.items, g.baseW);
    expect(pt.text).toBe(text);
    expect(Array.from(pt.charMap)).toEqual(map);
  });

  it("reverses the map: largest offset + 2 long, -1 where nothing maps", () => {
    expect(Array.from(reverseMap(Int32Array.from([0, 1, -1, 3, 4])))).toEqual([0, 1, -1, 3, 4, -1]);
    expect(Array.from(reverseMap(new Int32Array(0)))).toEqual([-1, -1]);
  });
});

/** A PDF of `pages` pages, page p holding `lines(p)` lines of Latin words, and its outline. */
function fakePdf(pages: number, lines: (p: number) => number, toc: TocEntry[] = []): ReflowSource {
  const geoms = Array.from({ length: pages }, (_, p) =>
    geom(Array.from({ length: lines(p) }, (_, i) => raw(`page${p} line${i} text`, 40, 40 + 14 * i, 300))),
  );
  return {
    pageCount: pages,
    meta: { ...emptyMeta(), title: "Fake" },
    toc,
    getPageGeom: async (p) => geoms[p],
    textOfRange: (r) => geoms[r.blockIdx]?.stream.slice(r.start, r.end) ?? "",
  };
}

describe("PdfReflowBook", () => {
  let fake: FakePlatform;
  beforeEach(() => {
    fake = installFakePlatform();
  });
  afterEach(() => fake.restore());
  const box = [360, 520] as const;

  async function built(pdf: ReflowSource) {
    const book = new PdfReflowBook(pdf, "paper");
    const progress: number[] = [];
    const empty = await book.build((d) => progress.push(d));
    book.ensurePaginated(...box);
    return { book, empty, progress };
  }

  it("keeps the place both ways and maps the outline onto reflowed pages", async () => {
    const toc = [{ title: "Five", page: 5, children: [{ title: "Unknown", page: 0, children: [] }] }];
    const { book, empty, progress } = await built(fakePdf(20, () => 30, toc));
    expect(empty).toBe(0);
    expect(progress).toEqual(Array.from({ length: 20 }, (_, i) => i + 1));
    expect(book.pageCount).toBeGreaterThan(20);
    expect(book.toc).toEqual([{ title: "Five", page: book.pageOfBlock(4) + 1, children: [{ title: "Unknown", page: book.pageOfBlock(0) + 1, children: [] }] }]);
    expect(book.pdfPageOf(book.pageOfBlock(12))).toBe(12);
    expect([book.pdfPageOf(-1), book.pdfPageOf(10_000)]).toEqual([0, 19]);
  });

  it("answers in PDF terms: hits, marks, lines and search", async () => {
    const pdf = fakePdf(6, () => 10);
    const { book } = await built(pdf);
    const page = book.pageOfBlock(3);
    const stream = (await pdf.getPageGeom(3)).stream;
    // a mark on the PDF stream shows on the reflowed page and reads the PDF's own text
    const start = stream.indexOf("line2");
    const range = { blockIdx: 3, start, end: start + 5 };
    expect(book.markRects(page, ...box, range).length).toBeGreaterThan(0);
    expect(book.pageOfMark(range)).toBe(page);
    expect(book.textOfRange(range)).toBe("line2");
    // a hit on the reflowed page maps back into the stream
    const line = book.pages[page].lines.find((l) => l.block === 3)!;
    const hit = book.hitTest(page, ...box, line.x + 1, line.y - 2)!;
    expect(hit.block).toBe(3);
    expect(stream.slice(hit.offset, hit.offset + 4)).toBe(book.blocks[3].text.slice(line.start, line.start + 4));
    // lines and search
    const anchor = book.lineAtPage(page)!;
    expect(book.pageOfLine(anchor)).toBe(page);
    const hits = await book.search("PAGE3 LINE7");
    expect(hits).toHaveLength(1);
    expect(stream.slice(hits[0].start, hits[0].end)).toBe("page3 line7");
    expect(hits[0].page).toBe(book.pageOfMark({ blockIdx: 3, start: hits[0].start, end: hits[0].end }));
  });

  it("maps every PDF range to exactly the reflowed characters that come from it", async () => {
    const g = geom([raw("hello", 310, 40, 30), raw("world", 310, 54, 30), raw("left", 40, 40, 30), raw("side", 40, 54, 30)]);
    const pdf: ReflowSource = { pageCount: 1, meta: emptyMeta(), toc: [], getPageGeom: async () => g, textOfRange: (r) => g.stream.slice(r.start, r.end) };
    const { book } = await built(pdf);
    const map = book.pageTexts[0].charMap;
    for (let s = 0; s < g.stream.length; s++)
      for (let e = s + 1; e <= g.stream.length; e++) {
        const r = book.readingRange({ blockIdx: 0, start: s, end: e });
        const inside = Array.from(map.keys()).filter((i) => map[i] >= s && map[i] < e);
        if (!inside.length) expect(r).toBeNull();
        else expect(r).toEqual({ start: inside[0], end: inside[inside.length - 1] + 1 });
      }
  });

  it("counts pages without text; a PDF without any is refused by hasNoText", async () => {
    const some = await built(fakePdf(5, (p) => (p % 2 ? 0 : 3)));
    expect([some.empty, some.book.hasNoText]).toEqual([2, false]);
    // a page without text starts where the next page with text starts
    expect(some.book.pageOfBlock(1)).toBe(some.book.pageOfBlock(2));
    const none = await built(fakePdf(4, () => 0));
    expect([none.empty, none.book.hasNoText, none.book.pageCount]).toEqual([4, true, 0]);
    expect((await none.book.render(0, 100, 100, 2)).width).toBe(200);
  });

  it("gives the full text as one chapter under the book's title", async () => {
    const { book } = await built(fakePdf(3, () => 1));
    const full = await book.fullText();
    expect(full.text).toBe("page0 line0 text\n\npage1 line0 text\n\npage2 line0 text");
    expect(full.chapters).toEqual([{ title: "Fake", level: 1, blockIdx: 0, text: full.text }]);
    expect((await book.fullText(10)).truncated).toBe(true);
    book.destroy();
    expect(book.pageCount).toBe(0);
  });
});

describe("a real two-column page", () => {
  usePdfTestRuntime();
  it("reflows the header band, then the left column, then the right one", async () => {
    const pdf = await PdfBook.load(pdfFixture("two-column.pdf"));
    const book = new PdfReflowBook(pdf, "paper");
    expect(await book.build()).toBe(0);
    const text = book.blocks[0].text;
    expect(text.startsWith("Reading Order of Two Column Pages A fixture for the reflow left column line 1 ")).toBe(true);
    const lines = [...text.matchAll(/(left|right) column line (\d+)/g)].map((m) => m[1] + m[2]);
    expect(lines).toEqual([...Array.from({ length: 10 }, (_, i) => `left${i + 1}`), ...Array.from({ length: 10 }, (_, i) => `right${i + 1}`)]);
    book.destroy();
    pdf.destroy();
  });
});
