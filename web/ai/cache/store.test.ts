import { afterEach, describe, expect, it, vi } from "vitest";
import {
  allCachedAnalyses,
  getBookAnalysis,
  getBookAssets,
  isAnalysisCurrentVersion,
  isAnalysisFresh,
  listCachedAnalyses,
  removeBookAnalysis,
  saveBookAnalysis,
} from "./store";
import { sampleAnalysis, useMemoryStorage } from "./testkit";
import { ANALYSIS_CACHE } from "./types";

const INDEX = ANALYSIS_CACHE.indexKey;
const key = (id: string) => ANALYSIS_CACHE.keyPrefix + id;
const indexIds = (storage: { getItem(k: string): string | null }) => (JSON.parse(storage.getItem(INDEX) ?? "[]") as { bookId: string }[]).map((e) => e.bookId);

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("saving an analysis", () => {
  it("stores the record as version 2 and puts its entry first in the index", () => {
    const storage = useMemoryStorage();
    expect(saveBookAnalysis(sampleAnalysis("a", { at: 5 }, { quotes: 4, topics: 7 }))).toBe(true);
    expect(saveBookAnalysis(sampleAnalysis("b", { at: 6 }))).toBe(true);
    expect(saveBookAnalysis(sampleAnalysis("a", { at: 7, bookTitle: "新题" }, { quotes: 4, topics: 7 }))).toBe(true);
    expect(getBookAnalysis("a")).toMatchObject({ v: 2, at: 7 });
    expect(JSON.parse(storage.getItem(INDEX)!)).toEqual([
      { bookId: "a", bookTitle: "新题", at: 7, quotes: 4, topics: 7 },
      { bookId: "b", bookTitle: "书 b", at: 6, quotes: 3, topics: 3 },
    ]);
  });

  it("cuts a record over the cap down to 40 quotes, 10 cases, 10 scenes and 20 topics", () => {
    useMemoryStorage();
    const big = sampleAnalysis("big", {}, { quotes: 100, quoteChars: 5_000, cases: 30, scenes: 30, topics: 50 });
    expect(JSON.stringify(big).length).toBeGreaterThan(500_000);
    expect(saveBookAnalysis(big)).toBe(true);
    const stored = getBookAnalysis("big")!;
    expect([stored.quotes.length, stored.assets.cases.length, stored.assets.scenes.length, stored.pool.items.length]).toEqual([40, 10, 10, 20]);
    expect(listCachedAnalyses()[0]).toMatchObject({ bookId: "big", quotes: 40, topics: 20 });
  });

  it("does not store a record still over the cap after cutting", () => {
    const storage = useMemoryStorage();
    expect(saveBookAnalysis(sampleAnalysis("huge", { brief: "长".repeat(500_000) }, { quotes: 100 }))).toBe(false);
    expect(storage.getItem(key("huge"))).toBeNull();
    expect(storage.getItem(INDEX)).toBeNull();
  });

  it("with storage full, evicts the older half of the indexed analyses by time and stores", () => {
    const record = (id: string, at: number) => sampleAnalysis(id, { at }, { quoteChars: 3_000 });
    const size = JSON.stringify({ ...record("x", 1), v: 2 }).length;
    const storage = useMemoryStorage(size * 4.6);
    // saved newest-first order differs from age order: the index is sorted by time before eviction
    for (const [id, at] of [["c", 30], ["a", 10], ["d", 40], ["b", 20]] as const) expect(saveBookAnalysis(record(id, at))).toBe(true);
    expect(saveBookAnalysis(record("e", 50))).toBe(true);
    expect(["a", "b", "c", "d", "e"].map((id) => getBookAnalysis(id) !== null)).toEqual([false, false, true, true, true]);
    expect(indexIds(storage)).toEqual(["e", "c", "d"]);
  });

  it("fails when even the eviction frees too little", () => {
    const storage = useMemoryStorage(20_000);
    expect(saveBookAnalysis(sampleAnalysis("small", { at: 1 }))).toBe(true);
    expect(saveBookAnalysis(sampleAnalysis("large", { at: 2 }, { quotes: 10, quoteChars: 3_000 }))).toBe(false);
    expect(storage.getItem(key("large"))).toBeNull();
    expect(getBookAnalysis("small")).toBeNull();
    expect(indexIds(storage)).toEqual([]);
  });

  it("without a text book id or with a value that cannot be serialised, stores nothing", () => {
    const storage = useMemoryStorage();
    const cyclic = sampleAnalysis("cyc") as unknown as Record<string, unknown>;
    cyclic.self = cyclic;
    expect(saveBookAnalysis(cyclic as never)).toBe(false);
    expect(saveBookAnalysis({ ...sampleAnalysis("x"), bookId: 7 as never })).toBe(false);
    expect(storage.map.size).toBe(0);
  });

  it("keeps 30 index entries; the analysis that falls off stays readable but is no longer listed", () => {
    const storage = useMemoryStorage();
    for (let i = 0; i < 31; i++) saveBookAnalysis(sampleAnalysis(`b${i}`, { at: i }));
    expect(indexIds(storage)).toHaveLength(30);
    expect(indexIds(storage)[0]).toBe("b30");
    expect(getBookAnalysis("b0")?.bookId).toBe("b0");
    expect(listCachedAnalyses().map((e) => e.bookId)).not.toContain("b0");
    expect(allCachedAnalyses()).toHaveLength(30);
  });
});

describe("reading the cache", () => {
  it.each([
    ["without pool", JSON.stringify({ ...sampleAnalysis("r"), pool: undefined })],
    ["without assets", JSON.stringify({ ...sampleAnalysis("r"), assets: null })],
    ["unparsable", "{not json"],
    ["a list", "[]"],
  ])("a record %s reads as absent", (_label, text) => {
    const storage = useMemoryStorage();
    storage.setItem(key("r"), text);
    expect(getBookAnalysis("r")).toBeNull();
    expect(getBookAssets("r")).toBeNull();
  });

  it("reads as absent when local storage throws", () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => {
        throw new Error("denied");
      },
    });
    expect(getBookAnalysis("a")).toBeNull();
    expect(listCachedAnalyses()).toEqual([]);
    expect(saveBookAnalysis(sampleAnalysis("a"))).toBe(false);
    expect(() => removeBookAnalysis("a")).not.toThrow();
  });

  it("lists entries whose record exists, marking those younger than 30 days fresh; drops entries without a book id", () => {
    vi.useFakeTimers();
    vi.setSystemTime(100 * 86_400_000);
    const storage = useMemoryStorage();
    saveBookAnalysis(sampleAnalysis("old", { at: 60 * 86_400_000 }));
    saveBookAnalysis(sampleAnalysis("new", { at: 99 * 86_400_000 }));
    saveBookAnalysis(sampleAnalysis("gone", { at: 99 * 86_400_000 }));
    storage.removeItem(key("gone"));
    storage.setItem(INDEX, JSON.stringify([{ bookTitle: "无 id" }, ...JSON.parse(storage.getItem(INDEX)!)]));
    expect(listCachedAnalyses().map((e) => [e.bookId, e.exists, e.fresh])).toEqual([
      ["new", true, true],
      ["old", true, false],
    ]);
  });

  it("removes a record with its index entry", () => {
    const storage = useMemoryStorage();
    saveBookAnalysis(sampleAnalysis("a"));
    saveBookAnalysis(sampleAnalysis("b"));
    removeBookAnalysis("a");
    expect(getBookAnalysis("a")).toBeNull();
    expect(indexIds(storage)).toEqual(["b"]);
  });

  it("tells fresh and current records", () => {
    vi.useFakeTimers();
    vi.setSystemTime(ANALYSIS_CACHE.freshMs + 10);
    expect(isAnalysisFresh({ at: 11 })).toBe(true);
    expect(isAnalysisFresh({ at: 10 })).toBe(false);
    expect(isAnalysisFresh({})).toBe(false);
    expect(isAnalysisFresh({ at: 0 }, ANALYSIS_CACHE.freshMs + 11)).toBe(true);
    expect(isAnalysisCurrentVersion({})).toBe(false);
    expect(isAnalysisCurrentVersion({ v: 1 })).toBe(false);
    expect(isAnalysisCurrentVersion({ v: 2 })).toBe(true);
  });
});
