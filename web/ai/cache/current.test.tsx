// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pullAnalysisFromCloud } from "./cloudCopy";
import { clearCurrentAnalysis, getCurrentAnalysis, onAnalysisChanged, setCurrentAnalysis, showCachedAnalysis } from "./current";
import { getCreatorWorkspace, resetCreatorWorkspace } from "../../creator/workspace/state";
import { openCreatorForBook, registerDockOpener } from "./opener";
import { getBookAnalysis, saveBookAnalysis } from "./store";
import { sampleAnalysis, useMemoryStorage } from "./testkit";
import { useAnalysisVersion } from "./useAnalysisVersion";

vi.mock("./cloudCopy", () => ({ pullAnalysisFromCloud: vi.fn(async () => false) }));

afterEach(() => {
  clearCurrentAnalysis();
  vi.mocked(pullAnalysisFromCloud).mockReset();
  registerDockOpener(null);
  vi.unstubAllGlobals();
});

describe("current analysis", () => {
  it("saves the studio's analysis and says whether it was stored", () => {
    useMemoryStorage();
    const seen: unknown[] = [];
    const off = onAnalysisChanged((a) => seen.push(a?.bookId ?? null));
    const current = setCurrentAnalysis({ ...sampleAnalysis("a"), source: "server" });
    expect(current).toMatchObject({ bookId: "a", source: "server", persisted: true });
    expect(getBookAnalysis("a")).not.toHaveProperty("source");
    useMemoryStorage(10);
    expect(setCurrentAnalysis({ ...sampleAnalysis("b"), source: "local" }).persisted).toBe(false);
    clearCurrentAnalysis();
    clearCurrentAnalysis();
    off();
    setCurrentAnalysis({ ...sampleAnalysis("c"), source: "local" });
    expect(seen).toEqual(["a", "b", null]);
  });

  it("shows a cached record with empty brief, quotes and doubts filled in; a throwing listener is ignored", () => {
    const heard = vi.fn();
    const offBad = onAnalysisChanged(() => {
      throw new Error("panel failed");
    });
    const off = onAnalysisChanged(heard);
    const { brief: _b, quotes: _q, doubts: _d, ...bare } = sampleAnalysis("a", { v: 2 });
    const shown = showCachedAnalysis(bare as never);
    expect(shown).toMatchObject({ source: "cache", persisted: true, brief: "", quotes: [], doubts: [] });
    expect(shown).not.toHaveProperty("v");
    expect(getCurrentAnalysis()).toBe(shown);
    expect(heard).toHaveBeenCalledWith(shown);
    offBad();
    off();
  });
});

describe("useAnalysisVersion", () => {
  it("changes when this book's analysis or none becomes current, not another book's", () => {
    useMemoryStorage();
    setCurrentAnalysis({ ...sampleAnalysis("a"), source: "local" });
    const { result } = renderHook(() => useAnalysisVersion("a"));
    expect(result.current).toBe(0);
    act(() => void setCurrentAnalysis({ ...sampleAnalysis("b"), source: "local" }));
    expect(result.current).toBe(0);
    act(() => void setCurrentAnalysis({ ...sampleAnalysis("a"), source: "local" }));
    act(() => clearCurrentAnalysis());
    expect(result.current).toBe(2);
  });

  it("pulls the cloud copy of a book without a local analysis and counts it once taken; a late pull for a former book is ignored", async () => {
    useMemoryStorage();
    const pending = new Map<string, (took: boolean) => void>();
    vi.mocked(pullAnalysisFromCloud).mockImplementation((id: string) => new Promise<boolean>((ok) => pending.set(id, ok)));
    const { result, rerender } = renderHook(({ id }) => useAnalysisVersion(id), { initialProps: { id: "a" } });
    rerender({ id: "b" });
    await act(async () => pending.get("a")!(true));
    expect(result.current).toBe(0);
    await act(async () => pending.get("b")!(false));
    expect(result.current).toBe(0);
    rerender({ id: "c" });
    await act(async () => pending.get("c")!(true));
    expect(result.current).toBe(1);
  });

  it("does not pull for a book with a local analysis", () => {
    useMemoryStorage();
    saveBookAnalysis(sampleAnalysis("a"));
    renderHook(() => useAnalysisVersion("a"));
    expect(pullAnalysisFromCloud).not.toHaveBeenCalled();
  });
});

describe("opening the creator", () => {
  it("goes through the mounted dock's opener to its creator tab, else opens the creator workspace on the book", () => {
    resetCreatorWorkspace();
    const opener = vi.fn();
    registerDockOpener(opener);
    openCreatorForBook("other");
    expect(opener).toHaveBeenCalledWith("creator");
    expect(getCreatorWorkspace().open).toBe(false);
    registerDockOpener(null);
    openCreatorForBook("a");
    expect(getCreatorWorkspace()).toMatchObject({ open: true, bookId: "a", view: "studio" });
    expect(opener).toHaveBeenCalledTimes(1);
  });
});
