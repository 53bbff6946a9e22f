// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { taskOf } from "../../formats";
import { SpreadView, type SpreadViewProps } from "./SpreadView";
import { leafPage, spreadPair, spreadPageSize } from "./spreadMath";

interface FakePage {
  width: number;
  height: number;
  page: number;
}

/** What was drawn into each canvas, in order: the page number of every image, −1 for the ground alone. */
const drawn = new WeakMap<HTMLCanvasElement, number[]>();
const drawnOn = (c: Element | null) => drawn.get(c as HTMLCanvasElement) ?? [];
const lastOn = (c: Element | null) => drawnOn(c).at(-1);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance", "Date"] });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    const canvas = this;
    return {
      canvas,
      setTransform() {},
      clearRect() {},
      fillRect() {
        drawn.set(canvas, [...drawnOn(canvas), -1]);
      },
      drawImage(img: FakePage | HTMLCanvasElement) {
        const page = "page" in img ? img.page : lastOn(img as HTMLCanvasElement)!;
        const list = drawnOn(canvas);
        // a page drawn over the ground it was just given replaces it
        drawn.set(canvas, [...(list.at(-1) === -1 ? list.slice(0, -1) : list), page]);
      },
    } as unknown as CanvasRenderingContext2D;
  } as never);
  const rect = { left: 0, top: 0, width: 800, height: 533, right: 800, bottom: 533, x: 0, y: 0, toJSON() {} };
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(rect as DOMRect);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function painter(offset = 0) {
  const calls: number[] = [];
  const renderPage = vi.fn((page: number) => {
    calls.push(page);
    return taskOf(Promise.resolve({ width: 300, height: 400, page: page + offset }));
  });
  return { renderPage, calls };
}

function mount(over: Partial<SpreadViewProps> & Pick<SpreadViewProps, "renderPage">) {
  const onPageChange = vi.fn();
  const props: SpreadViewProps = { mode: "slide", pageCount: 10, page: 4, onPageChange, boxW: 800, boxH: 600, aspect: 0.75, pageSize: { w: 400, h: 533 }, theme: "paper", ...over };
  const view = render(<SpreadView {...props} />);
  const q = (sel: string) => view.container.querySelector(sel) as HTMLElement;
  return {
    onPageChange,
    rerender: (more: Partial<SpreadViewProps>) => view.rerender(<SpreadView {...props} {...more} />),
    phase: () => q(".spread-root").dataset.phase,
    left: () => q(".sp-left .sp-canvas"),
    right: () => q(".sp-right .sp-canvas"),
    leaf: () => q(".sp-leaf .sp-canvas"),
    leafEl: () => q(".sp-leaf"),
    spread: () => q(".spread"),
  };
}

const run = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const press = (el: HTMLElement, x: number) => fireEvent.pointerDown(el, { pointerId: 1, button: 0, clientX: x, clientY: 200 });
const move = (el: HTMLElement, x: number) => fireEvent.pointerMove(el, { pointerId: 1, clientX: x, clientY: 200 });
const release = (el: HTMLElement, x: number) => fireEvent.pointerUp(el, { pointerId: 1, clientX: x, clientY: 200 });

describe("spread arithmetic", () => {
  it.each([
    // n, rtl, left, right
    [0, false, 0, 1],
    [2, true, 3, 2],
  ])("spread %s (rtl %s) shows %s on the left and %s on the right", (n, rtl, left, right) => {
    expect(spreadPair(n, rtl)).toEqual({ left, right });
  });

  it.each([
    // n, step, rtl, leaf page: the page on the half the leaf lifts from
    [4, 1, false, 5],
    [4, -1, false, 4],
    [4, 1, true, 5],
    [4, -1, true, 4],
  ] as const)("from spread %s a step of %s (rtl %s) lifts page %s", (n, s, rtl, page) => {
    expect(leafPage(n, s, rtl)).toBe(page);
  });

  it("fits two pages side by side when the host gives no page size", () => {
    expect(spreadPageSize(1000, 600, 0.75)).toEqual({ w: 450, h: 600, overflow: false });
    expect(spreadPageSize(600, 600, 0.75)).toEqual({ w: 300, h: 400, overflow: false });
    expect(spreadPageSize(1000, 600, 0.75, { w: 600, h: 800 }).overflow).toBe(true);
  });
});

describe("SpreadView", () => {
  it("pairs a five-page book as (0, 1), (2, 3) and (4, ground), goes to 4 on End and no further", async () => {
    const v = mount({ renderPage: painter().renderPage, pageCount: 5, page: 0 });
    await run(50);
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([0, 1]);
    v.rerender({ page: 2 });
    await run(50);
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([2, 3]);
    v.rerender({ page: 4 });
    await run(50);
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([4, -1]);
    fireEvent.keyDown(window, { key: "End" });
    expect(v.onPageChange).toHaveBeenLastCalledWith(4);
    v.onPageChange.mockClear();
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(1000);
    expect(v.phase()).toBe("idle");
    expect(v.onPageChange).not.toHaveBeenCalled();
  });

  it("puts the second page on the left for right-to-left books, and still goes forward on →", async () => {
    const v = mount({ renderPage: painter().renderPage, rtl: true, page: 2 });
    await run(50);
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([3, 2]);
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(1000);
    expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(4);
  });

  it("turns forward over 420 ms on a click in the right half, with the target spread beneath the leaf", async () => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    press(v.spread(), 600);
    release(v.spread(), 600);
    await run(0);
    expect(v.phase()).toBe("flipping");
    expect([lastOn(v.left()), lastOn(v.right()), lastOn(v.leaf())]).toEqual([6, 7, 5]);
    await run(300);
    expect(v.onPageChange).not.toHaveBeenCalled();
    await run(200);
    expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(6);
    expect(v.phase()).toBe("idle");
  });

  it.each([
    [0.3, "rests"],
    [0.31, "commits"],
  ])("a drag released at p = %s %s", async (p, outcome) => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    press(v.spread(), 700);
    await run(0);
    move(v.spread(), 700 - 400 * p);
    release(v.spread(), 700 - 400 * p);
    await run(600);
    expect(v.phase()).toBe("idle");
    if (outcome === "commits") expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(6);
    else {
      expect(v.onPageChange).not.toHaveBeenCalled();
      expect([lastOn(v.left()), lastOn(v.right())]).toEqual([4, 5]);
    }
  });

  it("turns one spread for a wheel delta of 16 and none for a second within 280 ms", async () => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    fireEvent.wheel(v.spread(), { deltaY: 15 });
    await run(10);
    expect(v.phase()).toBe("idle");
    fireEvent.wheel(v.spread(), { deltaY: 16 });
    await run(100);
    fireEvent.wheel(v.spread(), { deltaY: 40 });
    await run(600);
    expect(v.onPageChange.mock.calls).toEqual([[6]]);
  });

  it("repaints both halves for a new painter and asks ahead for the neighbouring spreads", async () => {
    const first = painter();
    const v = mount({ renderPage: first.renderPage });
    await run(1000);
    expect(first.calls).toEqual(expect.arrayContaining([4, 5, 6, 2]));
    const next = painter(100);
    v.rerender({ renderPage: next.renderPage });
    await run(50);
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([104, 105]);
  });

  it("shows page 0 on the leaf while dragging back from the first spread, then rests", async () => {
    const v = mount({ renderPage: painter().renderPage, page: 0 });
    await run(50);
    press(v.spread(), 100);
    await run(0);
    move(v.spread(), 300);
    expect(v.phase()).toBe("drag");
    expect(lastOn(v.leaf())).toBe(0);
    expect(v.leafEl().style.opacity).toBe("1");
    release(v.spread(), 300);
    await run(600);
    expect(v.phase()).toBe("idle");
    expect(v.onPageChange).not.toHaveBeenCalled();
    expect(v.leafEl().style.opacity).toBe("0");
  });

  it.each([
    ["a key", "turn"],
    ["a drag", "drag"],
  ])("keeps %s turn going when a new painter arrives during it, and shows the spread it lands on with that painter", async (_, how) => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    if (how === "turn") fireEvent.keyDown(window, { key: "ArrowRight" });
    else {
      press(v.spread(), 700);
      await run(0);
      move(v.spread(), 500);
    }
    await run(100);
    expect(v.phase()).not.toBe("idle");
    // the layout completes: a new painter and page count
    const next = painter(100);
    v.rerender({ renderPage: next.renderPage, pageCount: 12 });
    await run(50);
    expect(v.phase()).not.toBe("idle");
    if (how === "drag") release(v.spread(), 500);
    await run(600);
    expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(6);
    v.rerender({ renderPage: next.renderPage, pageCount: 12, page: 6 });
    await run(50);
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([106, 107]);
  });

  it("paints the spread again with a painter that arrived during a drag let go short of turning", async () => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    press(v.spread(), 700);
    await run(0);
    move(v.spread(), 650);
    v.rerender({ renderPage: painter(100).renderPage });
    await run(50);
    release(v.spread(), 650);
    await run(600);
    expect(v.phase()).toBe("idle");
    expect(v.onPageChange).not.toHaveBeenCalled();
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([104, 105]);
  });

  it("never lands a stale turn over a spread the host moved to", async () => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(100);
    v.rerender({ page: 0 });
    await run(1000);
    expect(v.onPageChange).not.toHaveBeenCalled();
    expect([lastOn(v.left()), lastOn(v.right())]).toEqual([0, 1]);
  });
});
