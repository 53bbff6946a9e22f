import { describe, expect, it, vi } from "vitest";
import type { BookDocument, LayoutOptions } from "../../formats";
import { TEXT_MODE, enterTextMode, leaveTextMode, type EnterDeps, type ReflowDoc } from "./textMode";

const pdfDoc = (over: Partial<BookDocument> = {}): BookDocument =>
  ({ pageCount: 30, meta: { title: "", author: "" }, toc: [], isScanned: false, render: vi.fn(), pageOfMark: () => 0, search: async () => [], destroy: vi.fn(), ...over }) as unknown as BookDocument;

/** A reflow of 3 reflowed pages per PDF page. */
function fakeReflow(over: { empty?: number; hasNoText?: boolean; fail?: string } = {}) {
  const r = {
    pageCount: 0,
    hasNoText: over.hasNoText ?? false,
    build: vi.fn(async (progress?: (d: number, t: number) => void) => {
      if (over.fail) throw new Error(over.fail);
      progress?.(1, 30);
      progress?.(30, 30);
      return over.empty ?? 0;
    }),
    ensurePaginated: vi.fn((_w: number, _h: number, _o?: LayoutOptions) => void (r.pageCount = 90)),
    pageOfBlock: (b: number) => b * 3,
    pdfPageOf: (p: number) => Math.floor(p / 3),
    destroy: vi.fn(),
  };
  return r;
}

function deps(reflow: ReturnType<typeof fakeReflow>) {
  const toasts: string[] = [];
  const progress: string[] = [];
  const d: EnterDeps = {
    makeReflow: vi.fn(() => reflow as unknown as ReflowDoc),
    theme: "night",
    box: { w: 600, h: 800 },
    options: { fontSize: 20, pdfDark: true },
    onProgress: (t) => progress.push(t),
    toast: (t) => toasts.push(t),
  };
  return { d, toasts, progress };
}

describe("PDF text mode", () => {
  it("enters on PDF page 12 and leaves back to page 12; the layout options lose pdfDark", async () => {
    const reflow = fakeReflow();
    const { d, toasts, progress } = deps(reflow);
    const pdf = pdfDoc();
    const entered = await enterTextMode(pdf, 12, d);
    expect(entered?.page).toBe(36);
    expect(d.makeReflow).toHaveBeenCalledWith(pdf, "night");
    expect(reflow.ensurePaginated).toHaveBeenCalledWith(600, 800, { fontSize: 20 });
    expect(progress).toEqual(["正在重排 1/30 页…", "正在重排 30/30 页…"]);
    expect(toasts).toEqual(["已重排为文本：90 页，可自由调整字号与主题"]);
    expect(leaveTextMode(entered!.reflow, pdf, entered!.page)).toBe(12);
    expect(reflow.destroy).toHaveBeenCalled();
  });

  it("goes back to the page it entered on when the reader has not moved, else to the page shown", () => {
    // reflowed page 36 begins with the end of PDF page 11 and mostly shows it
    const reflow = { ...fakeReflow(), pdfPageOf: (p: number) => Math.floor((p - 1) / 3) } as unknown as ReflowDoc;
    expect(leaveTextMode(reflow, pdfDoc(), 36, { pdfPage: 12, page: 36 })).toBe(12);
    expect(leaveTextMode(reflow, pdfDoc(), 40, { pdfPage: 12, page: 36 })).toBe(13);
  });

  it.each([
    ["a scanned PDF: nothing is built", { isScanned: true }, {}, TEXT_MODE.scanned, false],
    ["a reflow without text", {}, { hasNoText: true }, TEXT_MODE.noText, true],
    ["every page without text", {}, { empty: 30 }, TEXT_MODE.noText, true],
    ["a failing build", {}, { fail: "坏了" }, "重排失败：坏了", true],
  ])("stays on the PDF pages for %s", async (_, pdfOver, reflowOver, toast, built) => {
    const reflow = fakeReflow(reflowOver);
    const { d, toasts } = deps(reflow);
    expect(await enterTextMode(pdfDoc(pdfOver), 3, d)).toBeNull();
    expect(toasts).toEqual([toast]);
    expect(reflow.build).toHaveBeenCalledTimes(built ? 1 : 0);
    if (built) expect(reflow.destroy).toHaveBeenCalled();
  });

  it("clamps the page it leaves to, and keeps the current page when the reflow cannot say", () => {
    const pdf = pdfDoc({ pageCount: 5 } as Partial<BookDocument>);
    expect(leaveTextMode(fakeReflow() as unknown as ReflowDoc, pdf, 90)).toBe(4);
    const broken = { ...fakeReflow(), pdfPageOf: () => NaN } as unknown as ReflowDoc;
    expect(leaveTextMode(broken, pdf, 2)).toBe(2);
  });
});
