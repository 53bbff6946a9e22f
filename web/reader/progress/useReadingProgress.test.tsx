// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import type { BookDocument } from "../../formats";
import type { ProgressRecord } from "../../store";
import { book, fakeDoc, freshStore, live, savedProgressRows, settle } from "./testkit";
import { useReadingProgress, type ReadingProgressArgs } from "./useReadingProgress";

vi.mock("../../store", (orig) => import("./testkit").then((k) => k.storeModule(orig)));

const repo = () => live.store!.repo;

function open(initial: Partial<ReadingProgressArgs> = {}) {
  const onRestore = vi.fn<(page: number) => void>();
  let props: ReadingProgressArgs = { book: book("b"), doc: null, ready: false, page: 0, pageCount: 0, layoutComplete: false, onRestore, ...initial };
  const view = renderHook((p: ReadingProgressArgs) => useReadingProgress(p), { initialProps: props });
  const set = (over: Partial<ReadingProgressArgs>) => {
    props = { ...props, ...over };
    act(() => view.rerender(props));
  };
  return { view, onRestore, set };
}

const stored = (bookId = "b"): ProgressRecord | undefined => repo().getProgress(bookId);
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

beforeEach(async () => {
  await freshStore();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(1_700_000_000_000);
  repo().saveBooks([book("a"), book("b")]);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** Book "b" stored at page 150 (anchored at block 150) and opened on a 6-page partial layout. */
function openSavedBook(doc: BookDocument = fakeDoc(400)) {
  repo().setProgress({ bookId: "b", page: 150, ratio: 0.38, updatedAt: 1, anchorBlockIdx: 150, anchorOffset: 0 });
  const o = open({ doc, ready: true, pageCount: 6, partial: true });
  return { ...o, doc };
}

describe("useReadingProgress restore", () => {
  it("waits for the complete layout, then restores once by the anchor", () => {
    const { view, onRestore, set } = openSavedBook(fakeDoc(400, 2));
    expect(view.result.current.pending).toBe(true);
    set({ pageCount: 6, layoutComplete: true, partial: true });
    expect(onRestore).not.toHaveBeenCalled();
    set({ pageCount: 200, layoutComplete: true, partial: false });
    expect(onRestore.mock.calls).toEqual([[75]]);
    expect(view.result.current.pending).toBe(false);
    set({ pageCount: 201 });
    expect(onRestore).toHaveBeenCalledTimes(1);
  });

  it("opens a book without a stored position at page 0 and saves from the first turn", () => {
    const { onRestore, set } = open({ doc: fakeDoc(10), ready: true, pageCount: 10, layoutComplete: true });
    expect(onRestore.mock.calls).toEqual([[0]]);
    set({ page: 3 });
    advance(700);
    expect(stored()).toMatchObject({ page: 3, ratio: 0.4, anchorBlockIdx: 3 });
  });

  it("never overwrites the stored position while the restore is pending: not by the timer, not on close", async () => {
    const { view, set } = openSavedBook();
    set({ page: 1 });
    advance(2000);
    act(() => void window.dispatchEvent(new Event("pagehide")));
    view.unmount();
    await settle();
    expect(stored()).toMatchObject({ page: 150, syncVersion: 1 });
  });
});

describe("useReadingProgress saving", () => {
  function readBook() {
    const o = openSavedBook();
    o.set({ pageCount: 400, layoutComplete: true, partial: false, page: 150 });
    advance(700);
    return o;
  }

  it("stores only the last of three turns made within 700 ms, and marks the book as read", () => {
    const { set } = readBook();
    const setProgress = vi.spyOn(repo(), "setProgress");
    for (const page of [151, 152, 153]) {
      set({ page });
      advance(200);
    }
    expect(setProgress).not.toHaveBeenCalled();
    advance(500);
    expect(setProgress.mock.calls.map((c) => c[0].page)).toEqual([153]);
    expect(repo().listBooks()[0]).toMatchObject({ id: "b", lastReadAt: Date.now() });
  });

  it("on pagehide saves the page just turned to and writes the database image at once", async () => {
    const { set } = readBook();
    await live.store!.saveEverythingNow(); // nothing left in flight that would write the image anyway
    set({ page: 160 });
    act(() => void window.dispatchEvent(new Event("pagehide")));
    expect(stored()?.page).toBe(160);
    await settle();
    expect(await savedProgressRows()).toEqual([["b", 160]]);
  });

  it("saves when the page is hidden and when the view closes", () => {
    const { view, set } = readBook();
    set({ page: 170 });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    delete (document as { visibilityState?: unknown }).visibilityState;
    expect(stored()?.page).toBe(170);
    set({ page: 171 });
    view.unmount();
    expect(stored()?.page).toBe(171);
  });

  it("on a book switch saves the old book and ignores its document while the new one loads", () => {
    const { set, onRestore } = readBook();
    set({ page: 180 });
    repo().setProgress({ bookId: "a", page: 2, ratio: 0, updatedAt: 1 });
    const docA = fakeDoc(10);
    set({ book: book("a") });
    expect(stored("b")?.page).toBe(180);
    advance(5000);
    expect(onRestore.mock.calls).toEqual([[150]]);
    set({ doc: null, ready: false, page: 0, pageCount: 0, layoutComplete: false });
    set({ doc: docA, ready: true, pageCount: 10, layoutComplete: true });
    expect(onRestore.mock.calls).toEqual([[150], [2]]);
    expect(stored("a")?.page).toBe(2);
  });

  it("keeps the position across a reload of the same book, and not across a document swap while ready", () => {
    const { set, onRestore } = readBook();
    set({ page: 190 });
    set({ ready: false, doc: null, page: 0, pageCount: 0, layoutComplete: false });
    expect(stored()?.page).toBe(190);
    set({ ready: true, doc: fakeDoc(200, 2), pageCount: 200, layoutComplete: true });
    expect(onRestore.mock.calls).toEqual([[150], [95]]);
    set({ doc: fakeDoc(50), textMode: true, pdfPageOf: (p: number) => p });
    expect(onRestore).toHaveBeenCalledTimes(2);
  });

  it("stores the PDF page in text mode and keeps the ratio of a partial layout", () => {
    const { set } = readBook();
    set({ textMode: true, pdfPageOf: (p: number) => Math.floor(p / 4), page: 400 });
    advance(700);
    expect(stored()?.page).toBe(100);
    set({ textMode: false, pdfPageOf: undefined, partial: true, pageCount: 6, page: 5 });
    advance(700);
    expect(stored()).toMatchObject({ page: 5, ratio: 401 / 400 });
  });
});
