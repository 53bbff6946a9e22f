import { describe, expect, it } from "vitest";
import { StripImages } from "./stripImages";
import { aspectChanged, initialTop, pageAtY, renderWindow, stripGround, stripLayout } from "./stripLayout";

const none = () => undefined;

describe("strip layout", () => {
  it("stacks three pages of the estimated aspect with 12 px gaps", () => {
    const l = stripLayout(3, 700, 0.7, none);
    l.heights.forEach((h) => expect(h).toBeCloseTo(1000, 9));
    [0, 1012, 2024].forEach((t, i) => expect(l.tops[i]).toBeCloseTo(t, 9));
    expect(l.column).toBeCloseTo(3024, 9);
  });

  it("uses a page's measured aspect, the fallback for a zero aspect, and never less than 40 px", () => {
    const l = stripLayout(3, 700, 0, (i) => (i === 1 ? 1.4 : i === 2 ? 1000 : undefined));
    expect(l.heights[0]).toBeCloseTo(700 / 0.707, 6);
    expect(l.heights[1]).toBeCloseTo(500, 9);
    expect(l.heights[2]).toBe(40);
    expect(stripLayout(0, 700, 0.7, none).column).toBe(0);
  });

  it.each([
    // stored, restored
    [99999, 2224],
    [500, 500],
    [-20, null],
    [Number.NaN, null],
  ])("restores a stored %s in a 3024 px column with an 800 px viewport as %s", (stored, top) => {
    expect(initialTop(stored, 3024, 800)).toBe(top);
  });

  it.each([
    // y, page
    [0, 0],
    [1011, 0],
    [1013, 1],
    [3 * 1012 + 1000 + 5, 3], // inside the gap between pages 3 and 4
    [99999, 4],
  ])("the middle line at %s lies on page %s", (y, page) => {
    expect(pageAtY(stripLayout(5, 700, 0.7, none), y)).toBe(page);
  });

  it("renders the pages within ¾ of a viewport above and 1¾ below", () => {
    const l = stripLayout(20, 700, 0.7, none); // 1000 px pages, 1012 apart
    expect(renderWindow(l, 0, 800)).toEqual([0, 1]);
    expect(renderWindow(l, 5060, 800)).toEqual([4, 6]);
    expect(renderWindow(stripLayout(0, 700, 0.7, none), 0, 800)).toEqual([0, -1]);
  });

  it("tells a measured aspect apart from the one used only beyond 0.5 %", () => {
    expect(aspectChanged(0.7, 0.7034)).toBe(false);
    expect(aspectChanged(0.7, 0.704)).toBe(true);
    expect(aspectChanged(0.7, undefined)).toBe(false);
    expect([stripGround("night"), stripGround("sepia"), stripGround("white"), stripGround("paper")]).toEqual(["#121317", "#F4ECD8", "#ffffff", "#F7F4EC"]);
  });
});

describe("strip images", () => {
  const img = (px: number) => ({ width: px, height: 1 });
  it("keeps the pixels within the budget, dropping the pages farthest from the viewport first", () => {
    const released: number[] = [];
    const cache = new StripImages<{ width: number; height: number }>(100, (i) => released.push(i.width));
    for (let p = 0; p < 5; p++) cache.put(p, img(30), p);
    expect(cache.pixels).toBeLessThanOrEqual(100);
    expect([0, 1, 2, 3, 4].filter((p) => cache.has(p))).toEqual([2, 3, 4]);
    expect(released).toEqual([30, 30]);
    cache.put(9, img(30), 2);
    expect([2, 3, 4, 9].filter((p) => cache.has(p))).toEqual([2, 3, 9]);
  });

  it("retries a failing page later and gives it up after three attempts", () => {
    const cache = new StripImages();
    expect(cache.failed(4, 0)).toBe(1000);
    expect(cache.mayRender(4, 500)).toBe(false);
    expect(cache.mayRender(4, 1000)).toBe(true);
    expect(cache.failed(4, 1000)).toBe(2000);
    expect(cache.failed(4, 3000)).toBeNull();
    expect(cache.mayRender(4, 1e12)).toBe(false);
  });
});
