// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import type { ComicPages } from "../strip";
import { ComicExportBlock, COVER_MISSING, EXPORT_NOT_READY, EXPORT_RANGE_INVALID, clampPageField, exportRange } from "./ComicExportBlock";

const strip = vi.hoisted(() => ({ print: vi.fn(), cover: vi.fn() }));
vi.mock("../strip", () => ({ printComicPages: strip.print, exportComicCover: strip.cover }));

beforeEach(() => {
  strip.print.mockReset().mockResolvedValue(undefined);
  strip.cover.mockReset().mockReturnValue(true);
});
afterEach(cleanup);

const comic: ComicPages = { pageCount: 12, coverIndex: 0, pageBytes: () => undefined };
const book = { title: "漫画", cover: null };

function mount(over: { comic?: ComicPages | null; page?: number } = {}) {
  const toasts: string[] = [];
  const view = render(
    <ComicExportBlock book={() => book} comic={over.comic === undefined ? comic : over.comic} page={over.page ?? 6} pageCount={12} showToast={(t) => toasts.push(t)} />,
  );
  const exportPdf = async () => {
    await act(async () => {
      fireEvent.click(view.getByText("导出 PDF"));
    });
  };
  return { view, toasts, exportPdf };
}

describe("the comic export block", () => {
  it.each([
    // typed text → the page kept (12 pages)
    ["5", 5],
    ["abc", 1],
    ["", 1],
    ["0", 1],
    ["-3", 1],
    ["99", 12],
    ["7.8", 7],
  ])("the field %j holds page %i", (text, want) => {
    expect(clampPageField(text, 12)).toBe(want);
  });

  it.each([
    ["all", 6, { from: 1, to: 12 }],
    ["current", 6, { from: 7, to: 7 }],
    ["current", 0, { from: 1, to: 1 }],
    ["custom", 6, { from: 3, to: 9 }],
  ] as const)("the %s range at page index %i", (scope, page, want) => {
    expect(exportRange(scope, page, 12, { from: 3, to: 9 })).toEqual(want);
  });

  it("a custom range from 5 to 3 shows the range message and prints nothing", async () => {
    const { view, toasts, exportPdf } = mount();
    fireEvent.click(view.getByText("自定义"));
    fireEvent.change(view.getByLabelText("从第"), { target: { value: "5" } });
    fireEvent.change(view.getByLabelText("到第"), { target: { value: "3" } });
    await exportPdf();
    expect(toasts).toEqual([EXPORT_RANGE_INVALID]);
    expect(strip.print).not.toHaveBeenCalled();
  });

  it("both fields start at 1, and a non-number becomes 1", async () => {
    const { view, exportPdf } = mount();
    fireEvent.click(view.getByText("自定义"));
    const from = view.getByLabelText("从第") as HTMLInputElement;
    expect([from.value, (view.getByLabelText("到第") as HTMLInputElement).value]).toEqual(["1", "1"]);
    fireEvent.change(from, { target: { value: "4" } });
    fireEvent.change(from, { target: { value: "abc" } });
    expect(from.value).toBe("1");
    await exportPdf();
    expect(strip.print).toHaveBeenCalledWith(comic, book, { from: 1, to: 1, quality: "compact" });
  });

  it("the current page prints itself, in the quality chosen, with the progress shown while it runs", async () => {
    let finish = () => {};
    strip.print.mockReturnValue(new Promise<void>((ok) => (finish = ok)));
    const { view, exportPdf } = mount({ page: 6 });
    fireEvent.click(view.getByText("当前页"));
    fireEvent.click(view.getByText("原图"));
    await exportPdf();
    expect(strip.print).toHaveBeenCalledWith(comic, book, { from: 7, to: 7, quality: "original" });
    const running = view.getByText("正在处理第 7-7 页…") as HTMLButtonElement;
    expect(running.disabled).toBe(true);
    await act(async () => finish());
    expect(view.getByText("导出 PDF")).toBeTruthy();
  });

  it("a failed print shows its message; without the comic nothing runs", async () => {
    strip.print.mockRejectedValue(new Error("打印失败"));
    const ready = mount();
    await ready.exportPdf();
    expect(ready.toasts).toEqual(["打印失败"]);
    cleanup();
    const early = mount({ comic: null });
    await early.exportPdf();
    expect(early.toasts).toEqual([EXPORT_NOT_READY]);
    expect(strip.print).toHaveBeenCalledTimes(1);
  });

  it("the cover export says so when there is no cover yet", () => {
    strip.cover.mockReturnValue(false);
    const { view, toasts } = mount();
    fireEvent.click(view.getByText("导出封面图"));
    expect(strip.cover).toHaveBeenCalledWith(book, comic);
    expect(toasts).toEqual([COVER_MISSING]);
  });
});
