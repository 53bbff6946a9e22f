import { describe, expect, it } from "vitest";
import type { TocEntry } from "../types";
import { scannedSample, pdfChapters } from "./bookText";
import { pdfDarkFor, recolourDark } from "./dark";
import { buildPageGeom, geomRangeRects, hitTestGeom, plainText, type RawTextItem } from "./geometry";
import { RenderCache } from "./renderCache";

/** A pdf.js text item at (x, top) on a page 800 units high. */
const raw = (str: string, x: number, top: number, w: number, h = 10): RawTextItem => ({ str, transform: [h, 0, 0, h, x, 800 - top - h], width: w, height: h });

describe("page geometry", () => {
  it.each([
    ["1.5 units apart: joined", [raw("ab", 0, 0, 10, 5), raw("cd", 11.5, 0, 10, 5)], "abcd"],
    ["3 units apart at height 5: one space", [raw("ab", 0, 0, 10, 5), raw("cd", 13, 0, 10, 5)], "ab cd"],
    ["a new line: no separator", [raw("ab", 0, 0, 10), raw("cd", 0, 14, 10)], "abcd"],
    ["empty items take no part", [raw("ab", 0, 0, 10), raw("", 50, 0, 0), raw("cd", 10, 0, 10)], "abcd"],
  ])("stream: %s", (_, items, stream) => {
    expect(buildPageGeom(items, 600, 800).stream).toBe(stream);
  });

  it("places items from their transforms: top-left origin, height from the matrix when missing", () => {
    const g = buildPageGeom([{ str: "x", transform: [0, 0, 0, -12, 30, 700] }, { str: "y", transform: [1, 0, 0, 0, 40, 700] }], 600, 800);
    expect(g.items[0]).toMatchObject({ x: 30, y: 88, w: 0, h: 12, start: 0, end: 1 });
    expect(g.items[1]).toMatchObject({ y: 90, h: 10 });
  });

  it("reads Kangxi radicals printed by browsers as the ideographs", () => {
    expect(buildPageGeom([raw("第⼀章⾏", 0, 0, 40)], 600, 800).stream).toBe("第一章行");
  });

  const g = buildPageGeom([raw("abcd", 100, 100, 40, 20), raw("efgh", 100, 200, 40, 20)], 600, 800);
  it.each([
    ["inside, between b and c", 120, 110, 2],
    ["2 px left of the box", 98, 110, 0],
    ["5 px right of the box: the nearest item", 145, 110, 4],
    ["13 px right of the box: nothing", 153, 110, null],
    ["the second item", 131, 210, 7],
  ])("hit test at scale 1: %s", (_, x, y, offset) => {
    const hit = hitTestGeom(g, 3, 1, x, y);
    expect(hit).toEqual(offset === null ? null : { block: 3, offset });
  });

  it("hit tests and rectangles scale with the drawn width", () => {
    expect(hitTestGeom(g, 0, 2, 240, 220)).toEqual({ block: 0, offset: 2 });
    expect(geomRangeRects(g, { start: 1, end: 3 }, 2)).toEqual([{ x: 220, y: 200, w: 40, h: 40 }]);
  });

  it("gives a range across items one rectangle per item and none for an inserted space", () => {
    const spaced = buildPageGeom([raw("ab", 0, 0, 20), raw("cd", 40, 0, 20)], 600, 800);
    expect(spaced.stream).toBe("ab cd");
    expect(geomRangeRects(spaced, { start: 1, end: 4 }, 1)).toEqual([
      { x: 10, y: 0, w: 10, h: 10 },
      { x: 40, y: 0, w: 10, h: 10 },
    ]);
    expect(geomRangeRects(spaced, { start: 2, end: 3 }, 1)).toEqual([]);
  });

  it.each([
    [["中", "文", "abc", "def"], "中文 abc def"],
    [["第", "一", "\t章", " 完"], "第一章完"],
    [["", "a", ""], "a"],
  ])("plain text of %j", (strs, text) => {
    expect(plainText(strs)).toBe(text);
  });
});

describe("dark pages", () => {
  it("moves greys onto the warm ramp and keeps colours and alpha", () => {
    const px = new Uint8ClampedArray([255, 255, 255, 255, 0, 0, 0, 128, 255, 0, 0, 255, 128, 128, 128, 255, 200, 190, 176, 255]);
    recolourDark(px);
    expect(Array.from(px)).toEqual([43, 41, 38, 255, 216, 210, 198, 128, 255, 0, 0, 255, 129, 125, 118, 255, 88, 85, 80, 255]);
  });

  it.each([
    ["on", "paper", true],
    ["off", "night", false],
    ["auto", "night", true],
    ["auto", "default", true],
    ["auto", "midnight", true],
    ["auto", "paper", false],
  ])("pdfDarkFor(%s, %s) is %s", (mode, theme, dark) => {
    expect(pdfDarkFor(mode, theme)).toBe(dark);
  });
});

describe("whole-book text", () => {
  it.each([
    [1, [0]],
    [2, [0, 1]],
    [10, [0, 1, 2, 5, 8, 9]],
    [45, [0, 1, 2, 22, 43, 44]],
    [0, []],
  ])("scanned test of %i pages samples %j", (n, pages) => {
    expect(scannedSample(n)).toEqual(pages);
  });

  it("makes chapters from the outline, depth-first, sorted by page, untitled entries left out", () => {
    const e = (title: string, page: number, ...children: TocEntry[]): TocEntry => ({ title, page, children });
    const toc = [e("B", 5, e("B1", 6), e("", 7)), e("A", 2), e("Nowhere", 0)];
    expect(pdfChapters(toc, 10)).toEqual([
      { title: "Nowhere", page: 0, level: 1 },
      { title: "A", page: 1, level: 1 },
      { title: "B", page: 4, level: 1 },
      { title: "B1", page: 5, level: 2 },
    ]);
    expect(pdfChapters([], 41).map((c) => c.title)).toEqual(["第 1–20 页", "第 21–40 页", "第 41–41 页"]);
    expect(pdfChapters([], 0)).toEqual([{ title: "全文", page: 0, level: 1 }]);
  });
});

describe("render cache", () => {
  const canvas = (w: number, h: number) => ({ width: w, height: h });
  it("drops the least recently used beyond the byte budget, but keeps the two newest", () => {
    const cache = new RenderCache<{ width: number; height: number }>(1000);
    cache.put("a", canvas(10, 10)); // 400 bytes
    cache.put("b", canvas(10, 10));
    cache.get("a");
    cache.put("c", canvas(10, 10)); // 1200 > 1000: b goes
    expect([cache.get("b"), cache.size, cache.bytes]).toEqual([undefined, 2, 800]);
    cache.put("huge", canvas(100, 100));
    cache.put("huge2", canvas(100, 100));
    expect(cache.size).toBe(2);
    expect(cache.get("huge")).toBeDefined();
    expect(cache.peakBytes).toBe(80_000);
  });
});
