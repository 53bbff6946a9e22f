// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { taskOf } from "../../formats";
import { StripView, type StripViewProps } from "./StripView";
import { STRIP_IMAGE_BUDGET } from "./stripImages";

/** Off-screen copies the view made, to count the ones still holding pixels. */
let copies: HTMLCanvasElement[] = [];

beforeEach(() => {
  copies = [];
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance", "Date"] });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function () {
    return { setTransform() {}, fillRect() {}, drawImage() {} } as unknown as CanvasRenderingContext2D;
  } as never);
  const create = document.createElement.bind(document);
  vi.spyOn(document, "createElement").mockImplementation(((tag: string) => {
    const el = create(tag);
    if (tag === "canvas") copies.push(el as HTMLCanvasElement);
    return el;
  }) as typeof document.createElement);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function painter(scale = 1) {
  const calls: [number, number][] = [];
  const renderPage = vi.fn((page: number, w: number, h: number) => {
    calls.push([page, Math.round(h)]);
    return taskOf(Promise.resolve({ width: Math.round(w * scale), height: Math.round(h * scale) }));
  });
  return { renderPage, calls };
}

function mount(over: Partial<StripViewProps> & Pick<StripViewProps, "renderPage">) {
  const onPageChange = vi.fn();
  const onScrollSave = vi.fn();
  const props: StripViewProps = { pageCount: 5, page: 0, onPageChange, onScrollSave, boxH: 800, aspect: 0.7, pageW: 700, theme: "paper", ...over };
  const view = render(<StripView {...props} />);
  const scroller = view.container.querySelector(".strip-view") as HTMLDivElement;
  return {
    onPageChange,
    onScrollSave,
    view,
    scroller,
    rerender: (more: Partial<StripViewProps>) => view.rerender(<StripView {...props} {...more} />),
    mountedPages: () => [...view.container.querySelectorAll(".strip-view-page")].map((c) => Number((c as HTMLElement).dataset.page)),
    scrollTo: (top: number) => {
      scroller.scrollTop = top;
      fireEvent.scroll(scroller);
    },
  };
}

const run = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("StripView", () => {
  it("mounts only the pages near the viewport and reports the page under the middle after 180 ms", async () => {
    const v = mount({ renderPage: painter().renderPage, pageCount: 20 });
    await run(50);
    expect(v.mountedPages()).toEqual([0, 1]);
    v.scrollTo(5060);
    await run(100);
    expect(v.mountedPages()).toEqual([4, 5, 6]);
    expect(v.onPageChange).not.toHaveBeenCalled();
    await run(100);
    expect(v.onPageChange).toHaveBeenCalledExactlyOnceWith(5);
  });

  it("re-lays a page whose true aspect differs, renders it again, and keeps the viewport's content still", async () => {
    const p = painter();
    const v = mount({ renderPage: p.renderPage, initialScrollTop: 1012, pageAspect: (i) => (i < 2 ? 1.4 : undefined) });
    await run(50);
    expect(p.calls.filter(([page]) => page === 1)).toEqual([[1, 1000], [1, 500]]);
    // pages 0 and 1 are now 500 tall: page 1 starts at 512, and the view moved with it
    expect(v.scroller.scrollTop).toBeCloseTo(512, 6);
    expect((v.view.container.querySelector('[data-page="1"]') as HTMLElement).style.height).toMatch(/^500(\.0+\d*)?px$/);
  });

  it("saves the position 400 ms after scrolling and on unmount, and scrolls to a page the host asks for", async () => {
    const v = mount({ renderPage: painter().renderPage, pageCount: 20 });
    await run(50);
    v.scrollTo(3000);
    await run(300);
    expect(v.onScrollSave).not.toHaveBeenCalled();
    await run(150);
    expect(v.onScrollSave).toHaveBeenLastCalledWith(3000);
    v.rerender({ page: 10 });
    expect(v.scroller.scrollTop).toBeCloseTo(10120, 6);
    v.scrollTo(3500);
    v.view.unmount();
    expect(v.onScrollSave).toHaveBeenLastCalledWith(3500);
  });

  it("renders every mounted page again after a width change", async () => {
    const p = painter();
    const v = mount({ renderPage: p.renderPage });
    await run(50);
    expect(p.calls).toEqual([[0, 1000], [1, 1000]]);
    v.rerender({ pageW: 350 });
    await run(50);
    expect(p.calls.slice(2)).toEqual([[0, 500], [1, 500], [2, 500]]);
  });

  it("keeps the rendered pages within the pixel budget while 300 pages scroll by", async () => {
    // pages of 1400 × 2000 device pixels (a 700 px wide page at a pixel ratio of 2)
    const v = mount({ renderPage: painter(2).renderPage, pageCount: 300 });
    await run(50);
    let most = 0;
    for (let top = 0; top < 300 * 1012; top += 1012) {
      v.scrollTo(top);
      await run(20);
      most = Math.max(most, Number(v.scroller.dataset.keptPx));
    }
    expect(most).toBeGreaterThan(0.8 * STRIP_IMAGE_BUDGET);
    expect(most).toBeLessThanOrEqual(STRIP_IMAGE_BUDGET);
    const live = copies.filter((c) => !c.classList.contains("strip-view-page") && c.width > 0);
    expect(live.length * 1400 * 2000).toBeLessThanOrEqual(STRIP_IMAGE_BUDGET);
  });

  it("gives up on a page that never renders after three attempts", async () => {
    const renderPage = vi.fn((page: number) => taskOf(page === 1 ? Promise.reject(new Error("broken")) : Promise.resolve({ width: 10, height: 10 })));
    mount({ renderPage });
    for (let i = 0; i < 40; i++) await run(500);
    expect(renderPage.mock.calls.filter(([page]) => page === 1).length).toBe(3);
  });
});
