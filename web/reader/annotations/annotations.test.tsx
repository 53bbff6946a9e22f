// @vitest-environment jsdom
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

// pdf.js's legacy build is large: loading and first parsing may take long on a busy machine
vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import type { AnnotationMark } from "../../formats/pdf/all";
import { PdfBook } from "../../formats/pdf/PdfBook";
import { pdfFixture, useNodePdfRuntime } from "../../formats/pdf/testkit";
import { installFakePlatform, type FakePlatform } from "../../formats/testkit/fakes";
import type { Mark } from "../../store";
import { freshStore, live } from "../progress/testkit";
import { AnnotationImportArea } from "./AnnotationImportArea";
import { planAnnotationWrite, sampleLine } from "./plan";
import { NONE_FOUND, NOT_PDF, asAnnotationSource, noneLocated, useAnnotationImport, type AnnotationSource } from "./useAnnotationImport";

vi.mock("../../store", (orig) => import("../progress/testkit").then((k) => k.storeModule(orig)));

const repo = () => live.store!.repo;
const imported = (id: string, over: Partial<AnnotationMark> = {}): AnnotationMark => ({
  id, bookId: "b", blockIdx: 0, start: 0, end: 2, text: "文字", color: "yellow", note: "", createdAt: 10, ...over,
});

describe("writing an import over earlier ones", () => {
  it("adds new marks, replaces earlier imports and keeps the notes the user wrote", () => {
    const existing: Mark[] = [
      { ...imported("a"), note: "我的想法", syncVersion: 3 },
      { ...imported("b"), note: "  " },
    ];
    const plan = planAnnotationWrite([imported("a", { note: "PDF 里的" }), imported("b", { note: "PDF 里的" }), imported("c")], existing);
    expect([plan.added, plan.overwritten]).toEqual([1, 2]);
    expect(plan.rows.map((r) => [r.id, r.note])).toEqual([
      ["a", "我的想法"],
      ["b", "PDF 里的"],
      ["c", ""],
    ]);
  });

  it.each([
    [imported("x", { text: "一二三四五六七八九十一二三四五六七八九十一二三四五六", blockIdx: 4 }), "「一二三四五六七八九十一二三四五六七八九十一二三四五六」 · P5"],
    [imported("x", { text: "一二三四五六七八九十一二三四五六七八九十一二三四五六七", note: "n" }), "「一二三四五六七八九十一二三四五六七八九十一二三四五六…」 · 含笔记 · P1"],
  ])("sample %#", (m, line) => {
    expect(sampleLine(m)).toBe(line);
  });
});

describe("importing a PDF's annotations in the marks panel", () => {
  let fake: FakePlatform;
  let book: PdfBook;
  let plain: PdfBook;
  beforeAll(async () => {
    useNodePdfRuntime();
    fake = installFakePlatform();
    book = await PdfBook.load(pdfFixture("annotated.pdf"));
    plain = await PdfBook.load(pdfFixture("plain45.pdf"));
  });
  afterAll(() => {
    book?.destroy();
    plain?.destroy();
    fake.restore();
  });
  beforeEach(async () => {
    await freshStore();
  });
  afterEach(cleanup);

  function mount(pdf: AnnotationSource | null) {
    const toasts: string[] = [];
    const written = vi.fn();
    const hook = renderHook(() => useAnnotationImport({ pdf, bookId: "bkA", showToast: (m) => toasts.push(m), onWritten: written }));
    const view = () => render(<AnnotationImportArea state={hook.result.current} />);
    return { hook, toasts, written, view };
  }

  it("previews, writes, and a second import reports everything overwritten without losing a note", async () => {
    const { hook, toasts, written } = mount(asAnnotationSource(book));
    await act(() => hook.result.current.scan());
    const p = hook.result.current.preview!;
    expect(p.line).toBe("扫描到 高亮 3、下划线 1、删除线 1、波浪线 1、文本框 1、便利贴 1，可写入 7 条（1 条定位不到文字，将跳过）");
    expect(p.samples).toEqual(["「玄黄」 · 含笔记 · P1", "「these words」 · P1", "「Strike」 · P1"]);
    expect(repo().listMarks("bkA")).toEqual([]);
    act(() => hook.result.current.write());
    expect(toasts.at(-1)).toBe("已导入批注：新增 7 条");
    expect(written).toHaveBeenCalledTimes(1);
    expect(hook.result.current.preview).toBeNull();
    expect(repo().listMarks("bkA").length).toBe(7);

    const underline = repo().listMarks("bkA").find((m) => m.text === "these words")!;
    repo().updateMark(underline.id, { note: "用户写的" });
    await act(() => hook.result.current.scan());
    expect(hook.result.current.preview!.line).toMatch(/；其中 7 条以前导入过，将更新（保留你写的笔记）$/);
    act(() => hook.result.current.write());
    expect(toasts.at(-1)).toBe("已导入批注：新增 0 条，覆盖 7 条");
    const after = repo().listMarks("bkA");
    expect(after.length).toBe(7);
    expect(after.find((m) => m.id === underline.id)).toMatchObject({ note: "用户写的", syncVersion: 3 });
  });

  it("shows the progress while scanning and the preview with its buttons", async () => {
    let release!: () => void;
    const gate = new Promise<void>((ok) => (release = ok));
    const slow: AnnotationSource = {
      scanAnnotations: async (progress) => {
        progress?.(1, 2);
        await gate;
        return book.scanAnnotations();
      },
      getPageGeom: (p) => book.getPageGeom(p),
    };
    const { hook, view } = mount(slow);
    let scanning!: Promise<void>;
    act(() => {
      scanning = hook.result.current.scan();
    });
    const first = view();
    expect((screen.getByRole("button") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole("button").textContent).toBe("正在扫描批注 1/2 页…");
    first.unmount();
    await act(async () => {
      release();
      await scanning;
    });
    view();
    expect(screen.getByText("导入 PDF 自带批注")).toBeTruthy();
    expect(screen.getByText("「玄黄」 · 含笔记 · P1")).toBeTruthy();
    fireEvent.click(screen.getByText("取消"));
    expect(hook.result.current.preview).toBeNull();
  });

  it.each([
    ["no PDF document", () => null, NOT_PDF],
    ["a PDF without annotations", () => asAnnotationSource(plain), NONE_FOUND],
    [
      "annotations over no text",
      () => ({ scanAnnotations: async () => [{ page: 0, subtype: "Highlight", x: 0, y: 0, w: 5, h: 5, quads: [], contents: "" }], getPageGeom: async () => ({ baseW: 1, baseH: 1, items: [], stream: "" }) }),
      noneLocated(1),
    ],
    ["a failing scan", () => ({ scanAnnotations: async () => Promise.reject(new Error("坏了")), getPageGeom: async () => ({ baseW: 1, baseH: 1, items: [], stream: "" }) }), "扫描失败：坏了"],
  ])("%s: a message and no preview", async (_, source, message) => {
    const { hook, toasts } = mount(source() as AnnotationSource | null);
    await act(() => hook.result.current.scan());
    expect(toasts).toEqual([message]);
    expect(hook.result.current.preview).toBeNull();
    expect(hook.result.current.busy).toBeNull();
  });
});
