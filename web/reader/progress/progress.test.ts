import { describe, expect, it } from "vitest";
import type { ProgressRecord } from "../../store";
import { book, fakeDoc, freshStore } from "./testkit";
import { buildProgressRecord, resolveProgressPage, saveProgress } from "./progress";

const rec = (page: number, extra: Partial<ProgressRecord> = {}): ProgressRecord => ({ bookId: "b", page, ratio: 0, updatedAt: 1, ...extra });
const anchored = (page: number, blockIdx: number) => rec(page, { anchorBlockIdx: blockIdx, anchorOffset: 0 });
const byBlock = (x: { blockIdx: number }) => x.blockIdx;

describe("resolveProgressPage", () => {
  it.each([
    ["no record", null, 10, undefined, 0],
    ["an empty book", rec(5), 0, undefined, 0],
    ["a stored page", rec(5), 10, undefined, 5],
    ["a page beyond the book: the last page", rec(999), 400, undefined, 399],
    ["a negative or broken page", rec(Number.NaN), 10, undefined, 0],
    ["the anchor's page in the new layout", anchored(150, 40), 400, byBlock, 40],
    ["the anchor without pageOfLine", anchored(150, 40), 400, undefined, 150],
    ["half an anchor is none", rec(7, { anchorBlockIdx: 3 }), 10, byBlock, 7],
    ["an anchor placed past the end is clamped", anchored(2, 50), 10, byBlock, 9],
    ["pageOfLine giving NaN keeps the stored page", anchored(4, 1), 10, () => Number.NaN, 4],
    ["pageOfLine giving -1 keeps the stored page", anchored(4, 1), 10, () => -1, 4],
    [
      "pageOfLine throwing keeps the stored page",
      anchored(4, 1),
      10,
      () => {
        throw new Error("layout gone");
      },
      4,
    ],
  ] as const)("%s", (_n, progress, pageTotal, pageOfLine, want) => {
    expect(resolveProgressPage({ progress, pageTotal, pageOfLine })).toBe(want);
  });
});

describe("buildProgressRecord", () => {
  const base = { bookId: "b", now: 1000 };
  it("keeps page, ratio and the page's first line as the anchor; a fresh record leaves stamps to the store", () => {
    expect(buildProgressRecord({ ...base, page: 3, pageCount: 8, doc: fakeDoc(8, 10) })).toEqual({
      bookId: "b", page: 3, ratio: 0.5, updatedAt: 1000, anchorBlockIdx: 30, anchorOffset: 0,
    });
  });

  it("keeps the stored ratio while the layout is partial, and 0 for an empty layout", () => {
    const doc = fakeDoc(6);
    expect(buildProgressRecord({ ...base, page: 2, pageCount: 6, doc, partial: true, previous: rec(150, { ratio: 0.38 }) }).ratio).toBe(0.38);
    expect(buildProgressRecord({ ...base, page: 2, pageCount: 6, doc, partial: true }).ratio).toBe(0);
    expect(buildProgressRecord({ ...base, page: 0, pageCount: 0, doc }).ratio).toBe(0);
  });

  it("stores no anchor for documents without lines (PDF pages, comics)", () => {
    const r = buildProgressRecord({ ...base, page: 1, pageCount: 2, doc: fakeDoc(2, 1, { lineAtPage: undefined }) });
    expect(r).not.toHaveProperty("anchorBlockIdx");
    expect(r).not.toHaveProperty("anchorOffset");
  });

  it("stores the PDF page under a reflowed page in text mode", () => {
    const r = buildProgressRecord({ ...base, page: 30, pageCount: 120, doc: fakeDoc(40), textMode: true, pdfPageOf: (p) => Math.floor(p / 3) });
    expect(r).toMatchObject({ page: 10, ratio: 31 / 120 });
    expect(r).not.toHaveProperty("anchorBlockIdx");
  });
});

describe("saveProgress", () => {
  it("stores the record and marks the book as just read without touching other rows", async () => {
    const store = await freshStore();
    store.repo.saveBooks([book("a", { lastReadAt: 50 }), book("b", { lastReadAt: 10 })]);
    const cachedA = store.repo.listBooks().find((b) => b.id === "a")!;
    saveProgress(store.repo, { bookId: "b", page: 4, pageCount: 10, doc: fakeDoc(10), now: 900 });
    expect(store.repo.getProgress("b")).toMatchObject({ page: 4, ratio: 0.5, syncVersion: 1, createdAt: 900 });
    expect(store.repo.listBooks().map((b) => [b.id, b.lastReadAt])).toEqual([["b", 900], ["a", 50]]);
    expect(store.repo.listBooks().find((b) => b.id === "a")).toBe(cachedA);
  });

  it("stores progress of a book that is not on the shelf without adding a row", async () => {
    const store = await freshStore();
    saveProgress(store.repo, { bookId: "gone", page: 1, pageCount: 3, doc: fakeDoc(3), now: 5 });
    expect(store.repo.getProgress("gone")?.page).toBe(1);
    expect(store.repo.listBooks()).toEqual([]);
  });
});
