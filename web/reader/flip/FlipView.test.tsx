// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { FlipView, type FlipViewProps } from "./FlipView";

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

/** A painter whose pages resolve at once, or when released for pages listed in `held`. */
function painter(held: number[] = []) {
  const calls: number[] = [];
  const waiting = new Map<number, () => void>();
  const renderPage = vi.fn((page: number) => {
    calls.push(page);
    const img = { width: 300, height: 400, page };
    if (!held.includes(page)) return Promise.resolve(img);
    return new Promise<FakePage>((ok) => waiting.set(page, () => ok(img)));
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
    expect(v.shift()).toBe("translate3d(0%, 0, 0)");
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
