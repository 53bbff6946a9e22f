import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { charOffsets, measurerFor } from "../linebreak/measure";
import { setPlatform } from "../platform";
import { installFakePlatform, recordingCanvas, type FakePlatform, type RecordingCanvas } from "../testkit/fakes";
import { layoutHitTest, layoutRangeRects, layoutSpanRects } from "./geometry";
import type { LayoutLine, PageLayout } from "./layout";
import { renderFlowPage } from "./painter";
import { READER_THEMES } from "./themes";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const line = (over: Partial<LayoutLine>): LayoutLine => ({
  text: "",
  start: 0,
  block: 0,
  x: 10,
  y: 50,
  size: 20,
  weight: 400,
  dim: false,
  spacing: 0,
  hasGlue: false,
  btype: "p",
  firstInBlock: true,
  lastInBlock: true,
  ...over,
});

const paint = (page: PageLayout, theme = "paper", extra: object = {}) =>
  renderFlowPage(page, { w: 300, h: 400, theme, fontFamily: "serif", dpr: 2, ...extra }) as unknown as RecordingCanvas;
const texts = (c: RecordingCanvas) => c.calls.filter((k) => k.op === "fillText").map((k) => k.args[0]);

describe("renderFlowPage", () => {
  it("fills the theme background over the whole device-pixel canvas and draws text in the theme colour", () => {
    const c = paint({ lines: [line({ text: "天地玄黄" })], images: [] }, "beansGreen");
    expect([c.width, c.height]).toEqual([600, 800]);
    expect(c.calls[0]).toMatchObject({ op: "fillRect", fillStyle: "#c7edcc", args: [0, 0, 600, 800] });
    expect(c.calls[1]).toMatchObject({ op: "fillText", fillStyle: "#2f4f4f", args: ["天地玄黄", 10, 50] });
  });

  it("draws a glue line glyph by glyph at its character offsets, a surrogate pair once", () => {
    const c = paint({ lines: [line({ text: "中文abc𠀀", hasGlue: true })], images: [] });
    expect(texts(c)).toEqual(["中", "文", "a", "b", "c", "𠀀"]);
    expect(c.calls.filter((k) => k.op === "fillText").map((k) => k.args[1])).toEqual([10, 30, 55, 65, 75, 85]);
  });

  it("draws a justified line's runs of ideographs in one call each, spaced by the canvas, at the glyphs' offsets", () => {
    setPlatform({ createCanvas: (w, h) => recordingCanvas(w, h, { letterSpacing: true }) as never });
    const text = "天地玄黄，宇宙洪荒。日a";
    const c = paint({ lines: [line({ text, spacing: 2, hasGlue: true })], images: [] });
    const ctx = c.getContext("2d") as { letterSpacing: string };
    const offsets = charOffsets(text, 20, measurerFor(ctx as never, "400 20px serif"), 2);
    const drawn = c.calls.filter((k) => k.op === "fillText").map((k) => [k.args[0], k.args[1], k.letterSpacing]);
    expect(drawn).toEqual([
      ["天地玄黄", 10 + offsets[0], "2px"],
      ["，", 10 + offsets[4], "2px"],
      ["宇宙洪荒", 10 + offsets[5], "2px"],
      ["。", 10 + offsets[9], "2px"],
      ["日", 10 + offsets[10], "2px"],
      ["a", 10 + offsets[11], "2px"],
    ]);
    // the spacing is the line's own: the canvas is back to none after it
    expect(ctx.letterSpacing).toBe("0px");
  });

  it("draws a hyphen right after a hyphenated character and quotes in the dim colour", () => {
    const c = paint({ lines: [line({ text: "abc", hyphens: [2], dim: true })], images: [] });
    expect(texts(c)).toEqual(["a", "b", "c", "‐"]);
    expect(c.calls.at(-1)).toMatchObject({ args: ["‐", 10 + 30, 50], fillStyle: READER_THEMES.paper.dim });
  });

  it("centres the running head and right-aligns the page number and total", () => {
    const page: PageLayout = { lines: [], images: [], header: "第一章", headerY: 30, headerRightX: 280, chromeSize: 14 };
    const c = paint(page, "night", { pageNo: 3, total: 12 });
    const [head, num] = c.calls.filter((k) => k.op === "fillText");
    expect(head).toMatchObject({ args: ["第一章", 150, 30], textAlign: "center", fillStyle: "#6b7280" });
    expect(num).toMatchObject({ args: ["3 / 12", 280, 30], textAlign: "right" });
  });

  it("frames images in the rule colour and falls back to the alt text when drawing fails", () => {
    const page: PageLayout = {
      lines: [],
      images: [
        { image: {} as CanvasImageSource, x: 10, y: 20, w: 100, h: 50, alt: "", block: 0 },
        { image: { broken: true } as unknown as CanvasImageSource, x: 10, y: 100, w: 100, h: 50, alt: "", block: 1 },
        { image: null, x: 10, y: 200, w: 100, h: 50, alt: "地图", block: 2 },
      ],
    };
    const c = paint(page);
    expect(c.calls.filter((k) => k.op === "strokeRect").map((k) => k.args)).toEqual([
      [10.5, 20.5, 99, 49],
      [10.5, 100.5, 99, 49],
      [10.5, 200.5, 99, 49],
    ]);
    expect(c.calls.filter((k) => k.op === "fillText").map((k) => [k.args, k.font])).toEqual([
      [["（图片）", 10, 116], "400 13px serif"],
      [["地图", 10, 216], "400 13px serif"],
    ]);
  });
});

describe("hit testing and rectangles", () => {
  const page: PageLayout = {
    lines: [line({ text: "天地玄黄 ", start: 0, y: 50, lastInBlock: false }), line({ text: "宇宙洪荒", start: 5, y: 100, firstInBlock: false })],
    images: [],
  };

  it.each([
    ["left of a line", 0, 50, 0],
    ["on the second character's left half", 35, 50, 1],
    ["right of the line, past its trailing blank", 290, 50, 4],
    ["on the next line", 15, 100, 5],
    ["between the bands, nearer the second", 12, 84, 5],
    ["between the bands, nearer the first", 12, 60, 0],
  ])("%s", (_, x, y, offset) => {
    expect(layoutHitTest(page, x, y, "serif")).toEqual({ block: 0, offset });
  });

  it("prefers the earlier line on a tie between bands", () => {
    // size 25: the first band ends at 58, the second begins at 77; 67.5 is as near to both
    const two: PageLayout = { lines: [line({ text: "天地", size: 25 }), line({ text: "玄黄", start: 2, size: 25, y: 100 })], images: [] };
    expect(layoutHitTest(two, 0, 67.5, "serif")?.offset).toBe(0);
    expect(layoutHitTest(two, 0, 67.6, "serif")?.offset).toBe(2);
    expect(layoutHitTest({ lines: [], images: [] }, 0, 0, "serif")).toBeNull();
  });

  it("covers a range per line, without trailing blanks, and a span across lines", () => {
    expect(layoutRangeRects(page, { blockIdx: 0, start: 2, end: 7 }, "serif")).toEqual([
      { x: 50, y: 50 - 18, w: 40, h: 20 * 1.18 },
      { x: 10, y: 100 - 18, w: 40, h: 20 * 1.18 },
    ]);
    expect(layoutRangeRects(page, { blockIdx: 1, start: 0, end: 3 }, "serif")).toEqual([]);
    expect(layoutSpanRects(page, { b1: 0, o1: 3, b2: 0, o2: 3 }, "serif")).toEqual([]);
    expect(layoutSpanRects(page, { b1: 0, o1: 3, b2: 0, o2: 6 }, "serif").map((r) => r.w)).toEqual([20, 20]);
  });
});
