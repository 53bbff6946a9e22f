// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import type { BookDocument } from "../../formats";
import type { Mark } from "../../store/records";
import { SELECTION_OVERLAY_COLOUR } from "./overlay";
import { CHAR_W, fakeCanvas, filled, gridDoc, LINE_H } from "./testkit";
import type { SelectionEngineOptions, SelectionLayer, SelectionReport } from "./types";
import { useTextSelection } from "./useTextSelection";
import { buildPageGeom, geomRangeRects, hitTestGeom } from "../../formats/pdf/geometry";

afterEach(cleanup);

/** A page surface at `left`, 200 × 100 on screen and in its page box. */
function surface(page: number, left = 0): SelectionLayer {
  return { page, canvas: fakeCanvas({ left, top: 0, width: 200, height: 100 }), overlay: fakeCanvas({ left, top: 0, width: 200, height: 100 }), w: 200, h: 100 };
}

function mount(doc: BookDocument, layers: SelectionLayer[], over: Partial<SelectionEngineOptions> = {}) {
  const reports: SelectionReport[] = [];
  const props: SelectionEngineOptions = {
    enabled: true,
    doc,
    opts: {},
    marks: [] as Mark[],
    getLayers: () => layers,
    onSelection: (r) => reports.push(r),
    clearSignal: 0,
    highlight: null,
    dpr: 1,
    tapToSelect: true,
    ...over,
  };
  const hook = renderHook((p: SelectionEngineOptions) => useTextSelection(p), { initialProps: props });
  const ev = (x: number, y: number) => ({ clientX: x, clientY: y, button: 0, pointerId: 1, currentTarget: { setPointerCapture() {} } }) as never;
  const e = () => hook.result.current;
  return {
    reports,
    e,
    rerender: (more: Partial<SelectionEngineOptions>) => hook.rerender({ ...props, ...more }),
    down: (x: number, y: number) => act(() => e().handlers.onPointerDown(ev(x, y))),
    move: (x: number, y: number) => act(() => e().handlers.onPointerMove(ev(x, y))),
    up: (x: number, y: number) => act(() => e().handlers.onPointerUp(ev(x, y))),
    drag(from: [number, number], to: [number, number]) {
      this.down(...from);
      this.move(...to);
      this.up(...to);
    },
  };
}

/** The x of the boundary before character `o` of a line, and the middle of line `line`. */
const at = (o: number) => o * CHAR_W;
const row = (line: number) => line * LINE_H + LINE_H / 2;

describe("selecting by pointer", () => {
  it("drags across blocks when the document gives span rectangles, and reports the text and the release point", () => {
    const v = mount(gridDoc(["我们今天读书", "明天去公园"], { spans: true }), [surface(0)]);
    v.drag([at(2), row(0)], [at(3), row(1)]);
    expect(v.e().selection).toEqual({ b1: 0, o1: 2, b2: 1, o2: 3 });
    expect(v.reports).toEqual([{ span: { b1: 0, o1: 2, b2: 1, o2: 3 }, page: 0, text: "今天读书\n明天去", anchor: { x: at(3), y: row(1) } }]);
    expect(v.e().handles).toEqual({ start: { x: at(2), y: row(0) }, end: { x: at(3), y: row(1) } });
  });

  it("without span rectangles keeps the last span inside the first block and offers no handles", () => {
    const v = mount(gridDoc(["我们今天读书", "明天去公园"]), [surface(0)]);
    v.down(at(1), row(0));
    v.move(at(4), row(0));
    v.move(at(2), row(1));
    v.up(at(2), row(1));
    expect(v.e().selection).toEqual({ b1: 0, o1: 1, b2: 0, o2: 4 });
    expect(v.reports[0]?.text).toBe("们今天");
    expect(v.e().handles).toBeNull();
  });

  it("in a spread ignores moves over the other page, whose overlay shows no selection", () => {
    const left = surface(0, 0);
    const right = surface(1, 200);
    const v = mount(gridDoc(["我们今天读书", "明天去公园"], { spans: true, perPage: 1 }), [left, right]);
    v.down(at(1), row(0));
    v.move(at(3), row(0));
    v.move(200 + at(4), row(0));
    v.up(200 + at(4), row(0));
    expect(v.e().selection).toEqual({ b1: 0, o1: 1, b2: 0, o2: 3 });
    expect(filled((left.overlay as never as { calls: never[] }).calls, SELECTION_OVERLAY_COLOUR.fill).at(-1)).toEqual([10, 0, 20, 20]);
    expect(filled((right.overlay as never as { calls: never[] }).calls, SELECTION_OVERLAY_COLOUR.fill)).toEqual([]);
  });

  it("a click selects the word under it with tap-to-select, and clears with a null report without it", () => {
    const doc = gridDoc(["我们今天读书", "reading now"]);
    const tap = mount(doc, [surface(0)]);
    tap.drag([at(2) + 1, row(0)], [at(2) + 1, row(0)]);
    expect(tap.reports.map((r) => r?.text)).toEqual(["今天"]);
    tap.drag([at(3), row(1)], [at(3), row(1)]);
    expect(tap.reports.at(-1)?.text).toBe("reading");

    const plain = mount(doc, [surface(0)], { tapToSelect: false });
    plain.drag([at(2), row(0)], [at(2), row(0)]);
    expect(plain.reports).toEqual([null]);
    expect(plain.e().selection).toBeNull();
  });

  it("ignores presses that are not the primary button, over no page, or while off", () => {
    const v = mount(gridDoc(["我们今天读书"]), [surface(0)]);
    act(() => v.e().handlers.onPointerDown({ clientX: 20, clientY: 10, button: 2, pointerId: 1, currentTarget: {} } as never));
    v.down(500, 500);
    v.up(500, 500);
    v.rerender({ enabled: false });
    v.drag([at(1), row(0)], [at(4), row(0)]);
    expect(v.reports).toEqual([]);
  });
});

describe("keeping and dropping a selection", () => {
  it("survives new marks; clears with a null report on a new clear signal; drops silently when turned off", () => {
    const doc = gridDoc(["我们今天读书"]);
    const v = mount(doc, [surface(0)]);
    v.drag([at(1), row(0)], [at(4), row(0)]);
    v.rerender({ marks: [{ id: "m", bookId: "b", blockIdx: 0, start: 0, end: 1, text: "我", color: "red", note: "", createdAt: 1 }] });
    expect(v.e().selection).not.toBeNull();
    v.rerender({ clearSignal: 1 });
    expect(v.e().selection).toBeNull();
    expect(v.reports.at(-1)).toBeNull();

    v.rerender({ clearSignal: 1, enabled: true });
    v.drag([at(1), row(0)], [at(4), row(0)]);
    const before = v.reports.length;
    v.rerender({ clearSignal: 1, enabled: false });
    expect(v.e().selection).toBeNull();
    expect(v.reports.length).toBe(before);
  });

  it("selects a word from outside (a long press) and extends and commits it", () => {
    const v = mount(gridDoc(["我们今天读书，明天去公园"], { spans: true }), [surface(0)]);
    act(() => void expect(v.e().selectWordAt(at(0) + 2, row(0))).toBe(true));
    expect(v.reports.at(-1)).toMatchObject({ text: "我们", anchor: { x: 2, y: row(0) } });
    act(() => v.e().extendTo(at(6), row(0)));
    act(() => v.e().commitSelection());
    expect(v.reports.at(-1)).toMatchObject({ text: "我们今天读书", anchor: { x: at(6), y: row(0) } });
    expect(v.e().selectWordAt(900, 900)).toBe(false);
  });
});

describe("handles", () => {
  const windowEvent = (type: string, x: number, y: number) => act(() => void window.dispatchEvent(Object.assign(new Event(type), { clientX: x, clientY: y })));

  it("dragging the start past the end swaps the ends; releasing on the other end clears with null", () => {
    const v = mount(gridDoc(["我们今天读书明天去公园"], { spans: true }), [surface(0)]);
    v.drag([at(2), row(0)], [at(4), row(0)]);
    const press = { clientX: at(2), clientY: row(0), preventDefault: vi.fn(), stopPropagation: vi.fn() };
    act(() => v.e().dragHandle("start")(press as never));
    expect(press.preventDefault).toHaveBeenCalled();
    windowEvent("pointermove", at(7), row(0));
    expect(v.e().selection).toEqual({ b1: 0, o1: 4, b2: 0, o2: 7 });
    windowEvent("pointerup", at(7), row(0));
    expect(v.reports.at(-1)).toMatchObject({ text: "读书明", anchor: { x: at(7), y: row(0) } });

    act(() => v.e().dragHandle("end")(press as never));
    windowEvent("pointermove", at(4), row(0));
    windowEvent("pointerup", at(4), row(0));
    expect(v.reports.at(-1)).toBeNull();
    expect(v.e().selection).toBeNull();
    windowEvent("pointermove", at(9), row(0)); // the listeners are gone
    expect(v.e().selection).toBeNull();
  });

  it("gives the loupe the canvas under a point in its device pixels", () => {
    const layer = surface(0);
    (layer.canvas as { width: number }).width = 400;
    const v = mount(gridDoc(["我们"]), [layer]);
    expect(v.e().loupeAt(50, 20)).toEqual({ src: layer.canvas, px: 100, py: 40, ratio: 2 });
    expect(v.e().loupeAt(-5, 20)).toBeNull();
  });
});

describe("on a PDF page (text items, no span rectangles)", () => {
  /** A pdf.js text item at (x, top) of a page 400 units wide and 200 high. */
  const raw = (str: string, x: number, top: number, w: number, h = 20) => ({ str, transform: [h, 0, 0, h, x, 200 - top - h], width: w, height: h });
  const geom = buildPageGeom([raw("我们今天读书，", 0, 0, 140), raw("reading PDF", 0, 40, 110), raw("第二行文字", 0, 80, 100)], 400, 200);
  /** The page shown at its base size on page index 3, as a PDF book answers for it. */
  const pdfPage: BookDocument = {
    kind: "paged",
    pageCount: 5,
    meta: { title: "", author: "", publisher: "", isbn: "", description: "" },
    toc: [],
    render: () => Promise.reject(new Error("not painted")),
    hitTest: (page, w, _h, x, y) => (page === 3 ? hitTestGeom(geom, page, w / geom.baseW, x, y) : null),
    markRects: (page, w, _h, r) => (page === 3 && r.blockIdx === 3 ? geomRangeRects(geom, r, w / geom.baseW) : []),
    textOfRange: (r) => (r.blockIdx === 3 ? geom.stream.slice(r.start, r.end) : ""),
    pageOfMark: (r) => r.blockIdx,
    search: async () => [],
    destroy: () => {},
  } as BookDocument;
  const layer = (): SelectionLayer => {
    const l = surface(3);
    return { ...l, w: 400, h: 200, canvas: fakeCanvas({ left: 0, top: 0, width: 400, height: 200 }), overlay: fakeCanvas({ left: 0, top: 0, width: 400, height: 200 }) };
  };

  it("taps a Han pair and a Latin word out of the page's text stream", () => {
    const v = mount(pdfPage, [layer()]);
    act(() => void v.e().selectWordAt(45, 10));
    expect(v.reports.at(-1)).toMatchObject({ span: { b1: 3, o1: 2, b2: 3, o2: 4 }, page: 3, text: "今天" });
    act(() => void v.e().selectWordAt(30, 50));
    expect(v.reports.at(-1)?.text).toBe("reading");
  });

  it("drags across the page's items in its one block, drawn from the items' rectangles", () => {
    const l = layer();
    const v = mount(pdfPage, [l]);
    v.drag([20, 10], [50, 90]);
    expect(v.reports.at(-1)).toMatchObject({ page: 3, text: "们今天读书，reading PDF第二行" });
    expect(v.e().handles).toBeNull();
    const sel = filled((l.overlay as never as { calls: never[] }).calls, SELECTION_OVERLAY_COLOUR.fill);
    expect(sel.map((r) => r.map((n) => Math.round(Number(n))))).toEqual([[20, 0, 120, 20], [0, 40, 110, 20], [0, 80, 60, 20]]);
  });
});
