// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { StrictMode } from "react";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { taskOf } from "../../formats";
import { FlipView, type FlipViewProps, type SelectionApi } from "./FlipView";

interface FakePage {
  width: number;
  height: number;
  page: number;
}

/** What was drawn into each canvas, in order: the page number of every image. */
const drawn = new WeakMap<HTMLCanvasElement, number[]>();
const drawnOn = (c: Element | null) => drawn.get(c as HTMLCanvasElement) ?? [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance", "Date"] });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    const canvas = this;
    return {
      canvas,
      setTransform() {},
      fillRect() {},
      clearRect() {},
      drawImage(img: FakePage | HTMLCanvasElement) {
        const page = "page" in img ? img.page : drawnOn(img as HTMLCanvasElement).at(-1)!;
        drawn.set(canvas, [...drawnOn(canvas), page]);
      },
    } as unknown as CanvasRenderingContext2D;
  } as never);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** A painter whose pages resolve at once, or when released for pages listed in `held`; its images carry page + `tag`. */
function painter(held: number[] = [], tag = 0) {
  const calls: number[] = [];
  const waiting = new Map<number, () => void>();
  const renderPage = vi.fn((page: number) => {
    calls.push(page);
    const img = { width: 300, height: 400, page: page + tag };
    if (!held.includes(page)) return taskOf(Promise.resolve(img));
    return taskOf(new Promise<FakePage>((ok) => waiting.set(page, () => ok(img))));
  });
  return { renderPage, calls, release: (page: number) => waiting.get(page)?.() };
}

function mount(over: Partial<FlipViewProps> & Pick<FlipViewProps, "renderPage">) {
  const onPageChange = vi.fn();
  const props: FlipViewProps = { mode: "slide", pageCount: 10, page: 4, onPageChange, boxW: 600, boxH: 800, aspect: 0.75, ...over };
  const view = render(<FlipView {...props} />);
  const q = (sel: string) => view.container.querySelector(sel) as HTMLElement;
  return {
    onPageChange,
    rerender: (more: Partial<FlipViewProps>) => view.rerender(<FlipView {...props} {...more} />),
    phase: () => q(".flip-root").dataset.phase,
    shift: () => q(".flip-front").style.transform,
    front: () => q(".flip-front canvas"),
    back: () => q(".flip-back canvas"),
    stage: () => q(".flip-stage"),
  };
}

const run = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("FlipView", () => {
  it("shows the page in canvases sized to the page box", async () => {
    const { renderPage } = painter();
    const v = mount({ renderPage });
    await run(0);
    expect(renderPage).toHaveBeenCalledWith(4, 600, 800);
    expect(drawnOn(v.front())).toEqual([4]);
    expect(v.front().getAttribute("width")).toBe("600");
    expect(v.phase()).toBe("idle");
  });

  it("paints the page under strict mode's mount, unmount and remount", async () => {
    const { renderPage } = painter();
    const view = render(
      <StrictMode>
        <FlipView mode="slide" pageCount={10} page={4} onPageChange={() => {}} renderPage={renderPage} boxW={600} boxH={800} aspect={0.75} />
      </StrictMode>,
    );
    await run(50);
    expect(drawnOn(view.container.querySelector(".flip-front canvas")).at(-1)).toBe(4);
  });

  it("animates a one-page move from the host only once the back page is painted, and ignores the echo", async () => {
    const p = painter([5]);
    const v = mount({ renderPage: p.renderPage });
    await run(50);
    v.rerender({ page: 5 });
    await run(300);
    expect(v.phase()).toBe("flipping");
    expect(v.shift()).toBe("translate3d(0%, 0, 0)"); // waiting for the back page
    await act(async () => p.release(5));
    expect(drawnOn(v.back())).toEqual([5]);
    await run(200);
    expect(v.shift()).toMatch(/translate3d\(-\d+(\.\d+)?%, 0, 0\)/);
    expect(v.shift()).not.toBe("translate3d(0%, 0, 0)");
    expect(v.onPageChange).not.toHaveBeenCalled();
    await run(1200);
    expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(5);
    expect(v.phase()).toBe("idle");
    expect(drawnOn(v.front())).toEqual([4, 5]);
    const fives = p.calls.filter((n) => n === 5).length;
    v.rerender({ page: 5 });
    await run(50);
    expect(p.calls.filter((n) => n === 5).length).toBe(fives);
    expect(drawnOn(v.front())).toEqual([4, 5]);
  });

  it("shows a page further away at once, and a superseded paint never lands", async () => {
    const p = painter([7]);
    const v = mount({ renderPage: p.renderPage });
    await run(50);
    v.rerender({ page: 7 });
    v.rerender({ page: 1 });
    await run(50);
    await act(async () => p.release(7));
    await run(50);
    expect(v.phase()).toBe("idle");
    expect(drawnOn(v.front())).toEqual([4, 1]);
    expect(v.onPageChange).not.toHaveBeenCalled();
  });

  it("never finishes a stale turn over a page the host moved to", async () => {
    const p = painter();
    const v = mount({ renderPage: p.renderPage });
    await run(50);
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(300);
    expect(v.phase()).toBe("flipping");
    v.rerender({ page: 2 });
    await run(3000);
    expect(v.onPageChange).not.toHaveBeenCalled();
    expect(v.phase()).toBe("idle");
    expect(drawnOn(v.front()).at(-1)).toBe(2);
    expect(v.shift()).toBe(""); // at rest the page is in no 3D layer
  });

  it("finishes a turn while the painter changes under it (the layout completing), then repaints the page it lands on", async () => {
    for (const release of ["before", "after"] as const) {
      const old = painter([5]);
      const v = mount({ renderPage: old.renderPage });
      await run(50);
      fireEvent.keyDown(window, { key: "ArrowRight" });
      await run(50);
      expect(v.phase()).toBe("flipping");
      if (release === "before") await act(async () => old.release(5));
      const fresh = painter([], 100);
      v.rerender({ renderPage: fresh.renderPage });
      if (release === "after") await act(async () => old.release(5));
      await run(3000);
      expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(5);
      v.rerender({ renderPage: fresh.renderPage, page: 5 });
      await run(50);
      expect(v.phase()).toBe("idle");
      expect(drawnOn(v.front()).at(-1)).toBe(105);
      cleanup();
    }
  });

  it("paints the page once the page count reaches it (a view shown before the first layout counted its pages)", async () => {
    const p = painter();
    const v = mount({ renderPage: p.renderPage, page: 0, pageCount: 0 });
    await run(50);
    expect(drawnOn(v.front())).toEqual([]);
    v.rerender({ page: 0, pageCount: 7 });
    await run(50);
    expect(drawnOn(v.front())).toEqual([0]);
    v.rerender({ page: 0, pageCount: 9 });
    await run(50);
    expect(drawnOn(v.front())).toEqual([0]);
  });

  it("takes Home and End even on the page shown, and leaves keys aimed at fields alone", async () => {
    const v = mount({ renderPage: painter().renderPage, page: 9 });
    await run(50);
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(50);
    expect(v.phase()).toBe("idle");
    fireEvent.keyDown(window, { key: "End" });
    expect(v.onPageChange).toHaveBeenLastCalledWith(9);
    fireEvent.keyDown(window, { key: "Home" });
    expect(v.onPageChange).toHaveBeenLastCalledWith(0);
    const input = document.body.appendChild(document.createElement("input"));
    fireEvent.keyDown(input, { key: "ArrowLeft" });
    await run(50);
    expect(v.phase()).toBe("idle");
    input.remove();
  });

  it("mirrors the turn keys for right-to-left books, and slides a vertical curl up and down", async () => {
    const rtl = mount({ renderPage: painter().renderPage, rtl: true });
    await run(50);
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(3000);
    expect(rtl.onPageChange).toHaveBeenCalledExactlyOnceWith(3);
    cleanup();
    const vertical = mount({ renderPage: painter().renderPage, mode: "curl", vertical: true });
    await run(50);
    const root = document.querySelector(".flip-root") as HTMLElement;
    expect([root.dataset.mode, root.dataset.effect]).toEqual(["curl", "slide"]);
    expect(root.querySelector(".flip-gl")).toBeNull();
    fireEvent.keyDown(window, { key: "PageDown" });
    await run(300);
    expect(vertical.shift()).toMatch(/^translate3d\(0, -\d/);
    expect(root.querySelectorAll(".sp-strip")).toHaveLength(0);
  });

  it("prefetches the neighbours, and nothing in a book of one page", async () => {
    const many = painter();
    mount({ renderPage: many.renderPage });
    await run(50);
    expect(many.calls.sort()).toEqual([3, 4, 5]);
    cleanup();
    const one = painter();
    mount({ renderPage: one.renderPage, pageCount: 1, page: 0 });
    await run(50);
    expect(one.calls).toEqual([0]);
  });

  it("turns once for two wheel notches in quick succession, and not while the page overflows", async () => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    fireEvent.wheel(v.stage(), { deltaY: 40 });
    fireEvent.wheel(v.stage(), { deltaY: 40 });
    await run(3000);
    expect(v.onPageChange.mock.calls).toEqual([[5]]);
    cleanup();
    const big = mount({ renderPage: painter().renderPage, stage: { w: 1500, h: 2000 } });
    await run(50);
    fireEvent.wheel(big.stage(), { deltaY: 40 });
    await run(3000);
    expect(big.onPageChange).not.toHaveBeenCalled();
  });
});

describe("FlipView pointer and curl seams", () => {
  const rect = { left: 0, top: 0, width: 600, height: 800, right: 600, bottom: 800, x: 0, y: 0, toJSON() {} };
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(rect as DOMRect);
  });
  const press = (el: HTMLElement, x: number, id = 1) => fireEvent.pointerDown(el, { pointerId: id, button: 0, clientX: x, clientY: 400 });
  const move = (el: HTMLElement, x: number, id = 1) => fireEvent.pointerMove(el, { pointerId: id, clientX: x, clientY: 400 });
  const release = (el: HTMLElement, x: number, id = 1) => fireEvent.pointerUp(el, { pointerId: id, clientX: x, clientY: 400 });

  it("returns to rest at once on a click toward a page outside the book", async () => {
    const v = mount({ renderPage: painter().renderPage, page: 0 });
    await run(50);
    press(v.stage(), 60);
    expect(v.phase()).toBe("drag");
    release(v.stage(), 60);
    expect(v.phase()).toBe("idle");
    await run(3000);
    expect(v.onPageChange).not.toHaveBeenCalled();
  });

  it("commits a click at once, and sweeps a short slow drag back to rest", async () => {
    const v = mount({ renderPage: painter().renderPage });
    await run(50);
    press(v.stage(), 500);
    release(v.stage(), 500);
    await run(0);
    expect(v.shift()).toBe("translate3d(-100%, 0, 0)");
    await run(200);
    expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(5);
    v.rerender({ page: 5 });
    await run(50);
    press(v.stage(), 500);
    for (let x = 490; x >= 400; x -= 10) {
      await run(40);
      move(v.stage(), x);
    }
    expect(parseFloat(v.shift().slice("translate3d(".length))).toBeCloseTo((-100 * 100) / 600, 9);
    release(v.stage(), 400);
    await run(3000);
    expect(v.phase()).toBe("idle");
    expect(v.shift()).toBe(""); // at rest the page is in no 3D layer
    expect(v.onPageChange).toHaveBeenCalledTimes(1);
  });

  it("hands pointer input to the selection engine in selection mode and still turns on a click", async () => {
    const seen: string[] = [];
    const redraw = vi.fn();
    const handler = (name: string) => () => seen.push(name);
    const engine = {
      handles: null,
      dragHandle: () => () => {},
      selectWordAt: () => true,
      extendTo: () => {},
      commitSelection: () => {},
      loupeAt: () => null,
      redraw,
      clear: () => seen.push("clear"),
      handlers: { onPointerDown: handler("down"), onPointerMove: handler("move"), onPointerUp: handler("up"), onPointerCancel: handler("cancel") },
    };
    const apiRef = { current: null as SelectionApi | null };
    const v = mount({ renderPage: painter().renderPage, selectionMode: true, useSelectionEngine: () => engine, selectionApiRef: apiRef });
    await run(50);
    expect(seen).toEqual(["clear"]);
    expect(redraw).toHaveBeenCalled();
    expect((apiRef.current as { selectWordAt: unknown }).selectWordAt).toBe(engine.selectWordAt);
    press(v.stage(), 100);
    move(v.stage(), 300);
    release(v.stage(), 300);
    await run(3000);
    expect(seen).toEqual(["clear", "down", "move", "up"]);
    expect(v.onPageChange).not.toHaveBeenCalled(); // a drag selects, it does not turn
    press(v.stage(), 100);
    release(v.stage(), 102);
    await run(3000);
    expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(3);
  });

  it("draws the curl with strips copied from the front canvas, encoding no image", async () => {
    const toBlob = vi.spyOn(HTMLCanvasElement.prototype, "toBlob");
    const toDataURL = vi.spyOn(HTMLCanvasElement.prototype, "toDataURL");
    const v = mount({ renderPage: painter().renderPage, mode: "curl" });
    await run(50);
    const root = document.querySelector(".flip-root")!;
    expect(root.querySelectorAll(".sp-strip")).toHaveLength(0); // at rest the page is the canvas itself
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(300);
    const strips = root.querySelectorAll(".flip-front .sp-strip");
    expect(strips).toHaveLength(18);
    expect([...strips].map((s) => drawnOn(s.querySelector("canvas")))).toEqual(Array(18).fill([4]));
    expect(strips[0].querySelector(".sp-strip-shade")).not.toBeNull();
    expect(v.front().style.visibility).toBe("hidden");
    expect(root.querySelector(".flip-shade")).toBeNull();
    expect(root.querySelector(".flip-gl")!.getAttribute("data-on")).toBe("0");
    await run(3000);
    expect(v.onPageChange).toHaveBeenCalledWith(5);
    expect(root.querySelectorAll(".sp-strip")).toHaveLength(0);
    expect(v.front().style.visibility).toBe("");
    expect(toBlob).not.toHaveBeenCalled();
    expect(toDataURL).not.toHaveBeenCalled();
  });

  it("lets a curl renderer draw the turn and hands over to the strips when its context is lost", async () => {
    const draws: number[] = [];
    let lose = () => {};
    const factory = vi.fn((_canvas: HTMLCanvasElement, onLost: () => void) => {
      lose = onLost;
      let alive = true;
      return {
        alive: () => alive,
        setSize: vi.fn(),
        setPage: vi.fn(),
        draw: ({ p }: { p: number }) => void draws.push(p),
        dispose: () => void (alive = false),
      };
    });
    const v = mount({ renderPage: painter().renderPage, mode: "curl", createCurlRenderer: factory });
    await run(50);
    const gl = document.querySelector(".flip-gl")!;
    expect(gl.getAttribute("data-on")).toBe("1");
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(3000);
    expect(v.onPageChange).toHaveBeenCalledWith(5);
    expect(draws.length).toBeGreaterThan(10);
    expect(document.querySelectorAll(".sp-strip")).toHaveLength(0);
    act(() => lose());
    expect(gl.getAttribute("data-on")).toBe("0");
    v.rerender({ page: 5 });
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await run(300);
    expect(document.querySelectorAll(".flip-front .sp-strip")).toHaveLength(18);
    v.rerender({ page: 5, mode: "slide" });
    expect(factory).toHaveBeenCalledTimes(1);
  });
});
