import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { annotationKindSummary, coveredChars, importPdfAnnotations, nearestHighlightColor, type PageGeomLookup } from "./annotationImport";
import { annotationColor, parsePdfDate, pdfNumbers, readAnnotation, type PdfAnnotation } from "./annotations";
import { buildPageGeom, type PdfTextItem } from "./geometry";
import { PdfBook } from "./PdfBook";
import { pdfFixture, usePdfTestRuntime } from "./testkit";

/** A page 800 units high without a viewport conversion. */
const plainViewport = { height: 800 };
const item = (str: string, x: number, y: number, w: number, start: number, h = 20): PdfTextItem => ({ str, x, y, w, h, start, end: start + str.length });
const annot = (a: Partial<PdfAnnotation>): PdfAnnotation => ({ page: 0, subtype: "Highlight", x: 0, y: 0, w: 0, h: 0, quads: [], contents: "", ...a });

describe("reading pdf.js annotation records", () => {
  it.each([
    ["an array", [1, "2", NaN, 3], [1, 2, 3]],
    ["a typed array", new Float32Array([1.5, 2]), [1.5, 2]],
    ["numeric keys in key order", { 10: 3, 2: 1, 9: 2, x: 7 }, [1, 2, 3]],
    ["an empty array", [], null],
    ["a string", "1 2 3", null],
  ])("numbers of %s", (_, v, want) => {
    expect(pdfNumbers(v)).toEqual(want);
  });

  it.each([
    ["D:20240102", Date.UTC(2024, 0, 2)],
    ["D:20240102153000+08'00'", Date.UTC(2024, 0, 2, 15, 30, 0)],
    ["D:2024010215", Date.UTC(2024, 0, 2, 15)],
    ["2024-01-02", undefined],
    [null, undefined],
  ])("creation date %s", (v, want) => {
    expect(parsePdfDate(v)).toBe(want);
  });

  it.each([
    ["bytes", [255, 0, 0], [1, 0, 0]],
    ["fractions", [0.4, 0.9, 0.4], [0.4, 0.9, 0.4]],
    // a byte of exactly 1 beside bigger bytes is a byte, not full strength
    ["bytes with a 1", [255, 1, 0], [1, 1 / 255, 0]],
    ["two numbers", [1, 0], undefined],
    ["none", null, undefined],
  ])("colour from %s", (_, v, want) => {
    expect(annotationColor(v)).toEqual(want);
  });

  it("flips the rectangle and every full group of 8 quad numbers without a viewport; an incomplete group is ignored", () => {
    const a = readAnnotation(
      { subtype: "Underline", rect: [10, 700, 110, 720], quadPoints: [10, 720, 60, 720, 10, 705, 60, 705, 1, 2, 3], contents: "n" },
      3,
      plainViewport,
    );
    expect(a).toEqual({ page: 3, subtype: "Underline", x: 10, y: 80, w: 100, h: 20, quads: [{ x: 10, y: 80, w: 50, h: 15 }], contents: "n" });
  });

  it("takes the viewport's conversion, normalised, and prefers the contents object", () => {
    const vp = { height: 800, convertToViewportRectangle: (r: number[]) => [r[2], r[3], r[0], r[1]], convertToViewportPoint: (x: number, y: number) => [x * 2, y] };
    const a = readAnnotation({ subtype: "Text", rect: [10, 20, 30, 60], contentsObj: { str: "obj" }, contents: "plain" }, 0, vp);
    expect(a).toMatchObject({ x: 10, y: 20, w: 20, h: 40, contents: "obj" });
  });

  it.each([
    ["an ink stroke", { subtype: "Ink", rect: [0, 0, 1, 1] }],
    ["a popup", { subtype: "Popup", rect: [0, 0, 1, 1] }],
    ["a rectangle of three numbers", { subtype: "Highlight", rect: [0, 0, 1] }],
    ["no rectangle", { subtype: "Text" }],
  ])("skips %s", (_, raw) => {
    expect(readAnnotation(raw, 0, plainViewport)).toBeNull();
  });
});

describe("placing annotations on the page text", () => {
  // four Chinese characters of 20 units each at x = 100
  const han = item("天地玄黄", 100, 50, 80, 0);
  const geom: PageGeomLookup = new Map([[0, { items: [han, item("Latin words", 100, 100, 110, 4)], stream: "天地玄黄Latin words" }]]);

  it("a quad over the last two of four characters covers offsets 2 to 4", () => {
    const r = importPdfAnnotations([annot({ x: 140, y: 48, w: 40, h: 24, quads: [{ x: 140, y: 48, w: 40, h: 24 }] })], geom, "bk1", 5);
    expect(r.marks).toEqual([{ id: "pdfa_bk1_0_Highlight_140_48", bookId: "bk1", blockIdx: 0, start: 2, end: 4, text: "玄黄", color: "yellow", note: "", createdAt: 5 }]);
  });

  it.each([
    // box left/right in units of the 20-unit characters at x = 100
    ["exactly the second character", 120, 20, [1, 2]],
    // a character counts when its middle lies within the box grown by one unit
    ["over the middles of the second and third", 128, 24, [1, 3]],
    ["short of the second's middle", 132, 20, [2, 3]],
    ["past the item's end", 160, 100, [3, 4]],
    ["a sliver away from any middle", 121, 4, null],
  ])("covered characters: %s", (_, x, w, want) => {
    expect(coveredChars(han, { x, y: 50, w, h: 20 })).toEqual(want);
  });

  it("an item outside the box grown by one unit is not covered; one unit away is", () => {
    expect(coveredChars(han, { x: 100, y: 71.5, w: 80, h: 10 })).toBeNull();
    expect(coveredChars(han, { x: 100, y: 70.5, w: 80, h: 10 })).toEqual([0, 4]);
  });

  it("an item of no width is covered whole", () => {
    expect(coveredChars(item("abc", 10, 10, 0, 0), { x: 0, y: 0, w: 50, h: 50 })).toEqual([0, 3]);
  });

  it("boxes on two lines give one range from the first covered offset to the last", () => {
    const quads = [
      { x: 160, y: 50, w: 20, h: 20 },
      { x: 100, y: 100, w: 50, h: 20 },
    ];
    const [m] = importPdfAnnotations([annot({ x: 100, y: 50, quads })], geom, "b").marks;
    expect([m.start, m.end, m.text]).toEqual([3, 9, "黄Latin"]);
  });

  it("a sticky note away from the text takes the nearest item; a page without items or geometry is skipped", () => {
    const geoms: PageGeomLookup = new Map([...geom, [1, { items: [], stream: "" }]]);
    const notes = [
      annot({ subtype: "Text", x: 0, y: 0, w: 20, h: 20, contents: "  记一笔 " }),
      annot({ subtype: "Text", page: 1, x: 0, y: 0, w: 20, h: 20 }),
      annot({ subtype: "Text", page: 2 }),
    ];
    const r = importPdfAnnotations(notes, geoms, "b");
    expect(r.marks.map((m) => [m.start, m.end, m.note])).toEqual([[0, 4, "记一笔"]]);
    expect(r.skipped).toBe(2);
  });

  it("counts kinds in the order first met, placed or not, and importing twice gives the same ids", () => {
    const list = [annot({ subtype: "Underline", x: 100.4, y: 99.6, w: 30, h: 20 }), annot({ x: 900, y: 900, w: 5, h: 5 }), annot({ subtype: "Underline", x: 100, y: 50, w: 10, h: 20 })];
    const once = importPdfAnnotations(list, geom, "b", 1);
    const twice = importPdfAnnotations(list, geom, "b", 2);
    expect([...once.byKind]).toEqual([["Underline", 2], ["Highlight", 1]]);
    expect(once.skipped).toBe(1);
    expect(annotationKindSummary(once.byKind)).toBe("下划线 2、高亮 1");
    expect(annotationKindSummary(new Map([["Polygon", 1], ["Text", 3]]))).toBe("Polygon 1、便利贴 3");
    expect(twice.marks.map((m) => m.id)).toEqual(once.marks.map((m) => m.id));
    expect(once.marks[0].id).toBe("pdfa_b_0_Underline_100_100");
  });

  it.each([
    [[1, 0, 0], "red"],
    [undefined, "yellow"],
    [[0.4, 0.9, 0.4], "green"],
    [[0.3, 0.6, 1], "blue"],
    [[NaN, 1, 1], "yellow"],
  ])("colour %j is %s", (rgb, want) => {
    expect(nearestHighlightColor(rgb as number[] | undefined)).toBe(want);
  });
});

describe("annotations of a real PDF", () => {
  usePdfTestRuntime();
  let book: PdfBook;
  beforeAll(async () => {
    book = await PdfBook.load(pdfFixture("annotated.pdf"));
  });
  afterAll(() => book?.destroy());

  it("reads the six kinds with notes, colours and dates, and places them on the text; ink, links, stamps and popups count nowhere", async () => {
    const seen: [number, number][] = [];
    const annots = await book.scanAnnotations((d, n) => seen.push([d, n]));
    expect(seen).toEqual([
      [1, 2],
      [2, 2],
    ]);
    const geoms: PageGeomLookup = new Map();
    for (const p of [...new Set(annots.map((a) => a.page))].sort()) geoms.set(p, await book.getPageGeom(p));
    const r = importPdfAnnotations(annots, geoms, "bkA", 7);
    expect(Object.fromEntries(r.byKind)).toEqual({ Highlight: 3, Underline: 1, StrikeOut: 1, Squiggly: 1, FreeText: 1, Text: 1 });
    // the highlight over the grey picture has no text under it
    expect(r.skipped).toBe(1);
    expect(r.marks.map((m) => [m.blockIdx, m.text, m.color, m.note])).toEqual([
      [0, "玄黄", "red", "高亮的笔记"],
      [0, "these words", "green", ""],
      [0, "Strike", "blue", ""],
      [0, "wave here", "yellow", ""],
      [0, "text box", "yellow", "文本框批注"],
      [0, "天地玄黄宇宙洪荒", "yellow", "这是便利贴笔记"],
      [1, "one more", "green", ""],
    ]);
    expect(r.marks[0].createdAt).toBe(Date.UTC(2024, 0, 2));
    expect(r.marks[5].createdAt).toBe(Date.UTC(2024, 0, 2, 15, 30));
    expect(r.marks[1].createdAt).toBe(7);
    expect(r.marks[0].id).toBe("pdfa_bkA_0_Highlight_112_64");
  });

  it("a PDF without annotations scans to none", async () => {
    const plain = await PdfBook.load(pdfFixture("plain45.pdf"));
    try {
      expect(await plain.getAnnotations(0)).toEqual([]);
    } finally {
      plain.destroy();
    }
  });
});

describe("annotation geometry matches the text geometry", () => {
  it("a stream built from items lines up with the covered offsets", () => {
    const g = buildPageGeom([{ str: "abcd", transform: [10, 0, 0, 10, 0, 790], width: 40, height: 10 }], 600, 800);
    expect(coveredChars(g.items[0], { x: 10, y: 0, w: 20, h: 10 })).toEqual([1, 3]);
  });
});
