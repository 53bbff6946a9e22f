import { describe, expect, it } from "vitest";
import type { Mark } from "../../store/records";
import { HIT_OVERLAY_COLOUR, MARK_OVERLAY_COLOURS, marksOnPage, OverlayPainter, paintMarksOverlay, SELECTION_OVERLAY_COLOUR } from "./overlay";
import { fakeCanvas, filled, gridDoc } from "./testkit";

const mark = (id: string, color: string, note = "", blockIdx = 0, start = 0, end = 2): Mark => ({
  id, bookId: "b", blockIdx, start, end, text: "", color, note, createdAt: 1,
});
const r = (x: number, y = 0, w = 20, h = 20) => ({ x, y, w, h });

describe("paintMarksOverlay", () => {
  it("clears at identity, scales, then draws hit, marks and selection in that order", () => {
    const canvas = fakeCanvas({ left: 0, top: 0, width: 300, height: 200 }, { width: 600, height: 400 });
    paintMarksOverlay(canvas, [{ mark: mark("a", "green", "想法"), rects: [r(10), r(10, 20)] }, { mark: mark("b", "red", "   "), rects: [r(50)] }], [r(70)], 2, [r(0)]);
    expect(canvas.calls).toEqual([
      ["setTransform", 1, 0, 0, 1, 0, 0],
      ["clearRect", 0, 0, 600, 400],
      ["setTransform", 2, 0, 0, 2, 0, 0],
      ["fillRect", "rgba(255, 143, 51, 0.42)", 0, 0, 20, 20],
      ["fillRect", "#e8710a", 0, 18.5, 20, 1.5],
      ["fillRect", "rgba(129, 199, 132, 0.45)", 10, 0, 20, 20],
      ["fillRect", "#3d8b40", 10, 18.5, 20, 1.5],
      ["fillRect", "rgba(129, 199, 132, 0.45)", 10, 20, 20, 20],
      ["fillRect", "#3d8b40", 10, 38.5, 20, 1.5],
      ["beginPath"],
      ["arc", 26.5, 3.5, 2.8, 0, Math.PI * 2],
      ["fill", "#3d8b40"],
      // a note of spaces only: no dot
      ["fillRect", "rgba(229, 115, 115, 0.45)", 50, 0, 20, 20],
      ["fillRect", "#d32f2f", 50, 18.5, 20, 1.5],
      ["fillRect", "rgba(56, 132, 255, 0.32)", 70, 0, 20, 20],
      ["strokeRect", "#2f6fd0", 1, 70.5, 0.5, 19, 19],
    ]);
  });

  it.each([
    ["yellow", "rgba(255, 213, 74, 0.45)", "#d9a800"],
    ["green", "rgba(129, 199, 132, 0.45)", "#3d8b40"],
    ["blue", "rgba(100, 181, 246, 0.45)", "#1976d2"],
    ["red", "rgba(229, 115, 115, 0.45)", "#d32f2f"],
    ["unknown", "rgba(255, 213, 74, 0.45)", "#d9a800"],
  ])("a %s mark is filled and barred in its colours", (color, fill, line) => {
    const canvas = fakeCanvas({ left: 0, top: 0, width: 100, height: 100 });
    paintMarksOverlay(canvas, [{ mark: mark("a", color), rects: [r(0)] }], null, 1, null);
    expect(filled(canvas.calls, fill)).toHaveLength(1);
    expect(filled(canvas.calls, line)).toEqual([[0, 18.5, 20, 1.5]]);
  });

  it("keeps the colour table of hits and selections", () => {
    expect(HIT_OVERLAY_COLOUR).toEqual({ fill: "rgba(255, 143, 51, 0.42)", line: "#e8710a" });
    expect(SELECTION_OVERLAY_COLOUR).toEqual({ fill: "rgba(56, 132, 255, 0.32)", line: "#2f6fd0" });
    expect(Object.keys(MARK_OVERLAY_COLOURS)).toEqual(["yellow", "green", "blue", "red"]);
  });

  it("outlines a selection thinner than a pixel with at least one pixel", () => {
    const canvas = fakeCanvas({ left: 0, top: 0, width: 100, height: 100 });
    paintMarksOverlay(canvas, [], [{ x: 4, y: 4, w: 0.5, h: 0.2 }], 1, null);
    expect(canvas.calls.at(-1)).toEqual(["strokeRect", "#2f6fd0", 1, 4.5, 4.5, 1, 1]);
  });
});

describe("the marks a page can show", () => {
  const doc = gridDoc(["aa", "bb", "cc", "dd", "ee", "ff"], { perPage: 2 });
  const marks = [mark("late-first", "red", "", 5), mark("p0", "red", "", 1), mark("p1", "red", "", 2), mark("edge", "red", "", 4), mark("p1b", "red", "", 3)];
  it.each([
    // a page's marks run from its first line's block to the next page's first block (a block may go on)
    [0, ["p0", "p1"]],
    [1, ["edge", "p1", "p1b"].sort()],
    [2, ["late-first", "edge"].sort()],
  ])("page %i", (page, ids) => {
    expect(marksOnPage(doc, page, marks).map((m) => m.id).sort()).toEqual(ids);
  });

  it("keeps list order and takes a fixed page's own marks only", () => {
    const paged = { ...doc, kind: "paged" } as typeof doc;
    expect(marksOnPage(paged, 4, marks).map((m) => m.id)).toEqual(["edge"]);
    expect(marksOnPage(doc, 2, marks).map((m) => m.id)).toEqual(["late-first", "edge"]);
  });
});

describe("OverlayPainter", () => {
  it("draws a mark's colour over the hit's orange on the same words, and only the selection page's selection", () => {
    const doc = gridDoc(["今天读书", "明天"], { perPage: 1 });
    const left = fakeCanvas({ left: 0, top: 0, width: 100, height: 40 });
    const right = fakeCanvas({ left: 100, top: 0, width: 100, height: 40 });
    const p = new OverlayPainter();
    const scene = { doc, opts: {}, marks: [mark("m", "blue")], highlight: { blockIdx: 0, start: 0, end: 2 }, dpr: 1, selection: { b1: 0, o1: 1, b2: 0, o2: 3 }, selectionPage: 0 };
    p.paint({ page: 0, canvas: null, overlay: left, w: 100, h: 40 }, scene);
    p.paint({ page: 1, canvas: null, overlay: right, w: 100, h: 40 }, scene);
    const fills = left.calls.filter((c) => c[0] === "fillRect").map((c) => c[1]);
    expect(fills.indexOf(HIT_OVERLAY_COLOUR.fill)).toBeLessThan(fills.indexOf(MARK_OVERLAY_COLOURS.blue.fill));
    expect(filled(left.calls, SELECTION_OVERLAY_COLOUR.fill)).toEqual([[10, 0, 20, 20]]);
    expect(filled(right.calls, SELECTION_OVERLAY_COLOUR.fill)).toEqual([]);
  });

  it("asks the document for mark rectangles again only when what they depend on changes", () => {
    const doc = gridDoc(["今天读书"]);
    let asked = 0;
    const markRects = doc.markRects!.bind(doc);
    doc.markRects = (...a) => (asked++, markRects(...a));
    const overlay = fakeCanvas({ left: 0, top: 0, width: 100, height: 40 });
    const layer = { page: 0, canvas: null, overlay, w: 100, h: 40 };
    const marks = [mark("a", "red"), mark("b", "red")];
    const p = new OverlayPainter();
    const scene = { doc, opts: {}, marks, highlight: null, dpr: 1, selection: null, selectionPage: -1 };
    p.paint(layer, scene);
    p.paint(layer, { ...scene, selection: { b1: 0, o1: 0, b2: 0, o2: 1 }, selectionPage: 0 });
    expect(asked).toBe(3); // two marks, then the selection
    p.paint(layer, { ...scene, marks: [...marks] });
    expect(asked).toBe(5);
  });

  it("only clears a page whose document draws no marks", () => {
    const overlay = fakeCanvas({ left: 0, top: 0, width: 10, height: 10 });
    paintMarksOverlay(overlay, [], [r(0)], 1, null); // something on it before
    overlay.calls.length = 0;
    const { markRects: _none, ...doc } = gridDoc(["a"]);
    new OverlayPainter().paint({ page: 0, canvas: null, overlay, w: 10, h: 10 }, { doc: doc as never, opts: {}, marks: [mark("a", "red")], highlight: null, dpr: 1, selection: null, selectionPage: -1 });
    expect(overlay.calls.map((c) => c[0])).toEqual(["setTransform", "clearRect", "setTransform"]);
  });

  it("leaves a canvas never drawn on alone while there is nothing to draw, and clears it once there was", () => {
    const overlay = fakeCanvas({ left: 0, top: 0, width: 10, height: 10 });
    const p = new OverlayPainter();
    const scene = { doc: gridDoc(["a"]), opts: {}, marks: [], highlight: null, dpr: 1, selection: null, selectionPage: -1 };
    const layer = { page: 0, canvas: null, overlay, w: 10, h: 10 };
    p.paint(layer, scene);
    expect(overlay.calls).toEqual([]);
    p.paint(layer, { ...scene, selection: { b1: 0, o1: 0, b2: 0, o2: 1 }, selectionPage: 0 });
    expect(overlay.calls.map((c) => c[0])).toContain("fillRect");
    overlay.calls.length = 0;
    p.paint(layer, scene);
    p.paint(layer, scene);
    expect(overlay.calls.map((c) => c[0])).toEqual(["setTransform", "clearRect", "setTransform"]);
  });
});
