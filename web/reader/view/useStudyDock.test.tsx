// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { BookDocument, BookFullText } from "../../formats";
import { NO_FULL_TEXT, useStudyDock } from "./useStudyDock";

const TEXT: BookFullText = { text: "第一章 正文", truncated: false, chapters: [{ title: "第一章", level: 1, blockIdx: 0, text: "正文" }] };
const docWith = (fullText?: () => Promise<BookFullText>) => ({ fullText: fullText && vi.fn(fullText) }) as unknown as BookDocument;

function mount(doc: BookDocument | null, over: { initialAi?: boolean; initialTask?: "mind" } = {}) {
  const showToast = vi.fn();
  const hook = renderHook((p: { doc: BookDocument | null; openKey: number }) =>
    useStudyDock({ doc: p.doc, ready: !!p.doc, openKey: p.openKey, initialAi: !!over.initialAi, initialTask: over.initialTask, showToast }),
  { initialProps: { doc, openKey: 1 } });
  return { ...hook, showToast };
}

describe("the reader's study dock state", () => {
  it.each([
    [{}, { shown: false, tab: null, minimised: false }],
    [{ initialAi: true }, { shown: true, tab: null, minimised: false }],
    [{ initialTask: "mind" as const }, { shown: true, tab: "mind", minimised: true }],
  ])("starts from %j", (over, want) => {
    const { result } = mount(null, over);
    expect({ shown: result.current.shown, tab: result.current.tab, minimised: result.current.minimised }).toEqual(want);
  });

  it("loads the text once, the first time the dock shows; hiding forgets the tab", async () => {
    const doc = docWith(async () => TEXT);
    const { result } = mount(doc);
    expect(doc.fullText).not.toHaveBeenCalled();
    act(() => result.current.show("qa"));
    await waitFor(() => expect(result.current.full).toBe(TEXT));
    expect(result.current.fullLoading).toBe(false);
    act(() => result.current.hide());
    expect([result.current.shown, result.current.tab]).toEqual([false, null]);
    act(() => result.current.show());
    expect(await act(() => result.current.loadFull())).toBe(TEXT);
    expect(doc.fullText).toHaveBeenCalledTimes(1);
    expect(doc.fullText).toHaveBeenCalledWith(1_500_000);
  });

  it.each([
    ["no text extraction", docWith()],
    ["a failing extraction", docWith(async () => Promise.reject(new Error("坏了")))],
    ["a blank text", docWith(async () => ({ text: "  ", truncated: false, chapters: [] }))],
  ])("%s gives none and says so", async (_name, doc) => {
    const { result, showToast } = mount(doc);
    expect(await act(() => result.current.loadFull())).toBeNull();
    expect(showToast).toHaveBeenCalledWith(NO_FULL_TEXT);
    expect([result.current.full, result.current.fullLoading]).toEqual([null, false]);
  });

  it("another book loads its own text", async () => {
    const first = docWith(async () => TEXT);
    const second = docWith(async () => ({ ...TEXT, text: "另一本" }));
    const { result, rerender } = mount(first, { initialAi: true });
    await waitFor(() => expect(result.current.full).toBe(TEXT));
    rerender({ doc: second, openKey: 2 });
    await waitFor(() => expect(result.current.full?.text).toBe("另一本"));
    expect(second.fullText).toHaveBeenCalledTimes(1);
  });
});
