import { afterEach, describe, expect, it, vi } from "vitest";
import { checkStorageWarning, estimateStorage, formatBytes, formatSize, storageWarning } from "./storage";
import { cleanupOrphans, countOrphans, type OrphanStore } from "./orphans";

const MB = 1024 * 1024;

describe("storage figures", () => {
  afterEach(() => vi.unstubAllGlobals());
  const stubEstimate = (estimate: unknown) => vi.stubGlobal("navigator", { storage: estimate === undefined ? undefined : { estimate } });

  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [10 * 1024, "10 KB"],
    [20_971_520, "20 MB"],
    [5 * 1024 * MB, "5.0 GB"],
    [3000 * 1024 * MB, "3000 GB"],
    [-1, "未知大小"],
    [NaN, "未知大小"],
    [Infinity, "未知大小"],
  ])("formatBytes(%d) = %s", (n, want) => {
    expect(formatBytes(n)).toBe(want);
    expect(formatSize(n)).toBe(want);
  });

  it("warns at 90 MB of 100 MB", async () => {
    stubEstimate(async () => ({ usage: 90 * MB, quota: 100 * MB }));
    expect(await estimateStorage()).toEqual({ usage: 90 * MB, quota: 100 * MB, ratio: 0.9, estimated: false });
    const w = await storageWarning();
    expect(w.warn).toBe(true);
    expect(w.text).toBe("本地数据已占用 90 MB / 100 MB（90%）。接近上限时新书可能导入失败或无法保存进度，建议清理无效数据。");
    expect(checkStorageWarning).toBe(storageWarning);
  });

  it.each([
    ["no storage manager", undefined, 0],
    ["an estimate without a quota", async () => ({ usage: 1536 }), 1536],
    ["a failing estimate", async () => Promise.reject(new Error("nope")), 0],
  ])("treats %s as unknown, never as full", async (_, estimate, usage) => {
    stubEstimate(estimate);
    const w = await storageWarning();
    expect(w.warn).toBe(false);
    expect(w.usage).toEqual({ usage, quota: 0, ratio: 0, estimated: true });
    expect(w.text).toBe(`本地数据已占用约 ${formatBytes(usage)}。浏览器未提供存储配额信息，无法判断是否接近上限。`);
  });
});

function fakeStore() {
  const rec = (bookId: string, id: string) => ({ bookId, id });
  const data = {
    books: ["b1", "b2"],
    marks: [rec("b1", "m1"), rec("b2", "m2"), ...[1, 2, 3, 4, 5].map((i) => rec("gone", "om" + i))],
    bookmarks: [rec("b1", "k1")],
    progress: [rec("b1", "p1"), rec("gone", "op")],
    cards: [rec("b2", "c1"), rec("gone", "oc1"), rec("gone", "oc2")],
  };
  const writes: string[] = [];
  const store: OrphanStore = {
    bookIds: () => data.books,
    allMarks: () => data.marks,
    allBookmarks: () => data.bookmarks,
    allProgress: () => data.progress,
    allCards: () => data.cards,
    saveMarks: (l) => ((data.marks = l as typeof data.marks), writes.push("marks")),
    setBookmarks: (l) => ((data.bookmarks = l as typeof data.bookmarks), writes.push("bookmarks")),
    replaceProgress: (l) => ((data.progress = l as typeof data.progress), writes.push("progress")),
    replaceCards: (l) => ((data.cards = l as typeof data.cards), writes.push("cards")),
  };
  return { data, store, writes };
}

describe("orphan cleanup", () => {
  it("counts, asks and removes only orphans", async () => {
    const { data, store, writes } = fakeStore();
    expect(countOrphans(store)).toEqual({ orphanMarks: 5, orphanBookmarks: 0, orphanProgress: 1, orphanCards: 2 });
    const confirm = vi.fn((_text: string) => true);
    expect(await cleanupOrphans(store, { alert: vi.fn(), confirm })).toBe(8);
    expect(confirm.mock.calls[0][0]).toBe(
      "将清理以下「已删除书籍的残留数据」：\n  · 标注 5 条\n  · 书签 0 条\n  · 阅读进度 1 条\n  · 复习卡片 2 张\n\n共8 项。正在阅读的书籍数据不会被删除。\n确定继续？",
    );
    expect(data.marks.map((m) => m.id)).toEqual(["m1", "m2"]);
    expect(data.progress.map((m) => m.id)).toEqual(["p1"]);
    expect(data.cards.map((m) => m.id)).toEqual(["c1"]);
    expect(data.bookmarks.map((m) => m.id)).toEqual(["k1"]);
    expect(writes).toEqual(["marks", "progress", "cards"]);
  });

  it("changes nothing when declined", async () => {
    const { data, store, writes } = fakeStore();
    const before = JSON.stringify(data);
    expect(await cleanupOrphans(store, { alert: vi.fn(), confirm: async () => false })).toBe(0);
    expect(JSON.stringify(data)).toBe(before);
    expect(writes).toEqual([]);
  });

  it("says so when there is nothing to clean", async () => {
    const { store } = fakeStore();
    await cleanupOrphans(store, { alert: vi.fn(), confirm: () => true });
    const alert = vi.fn();
    const confirm = vi.fn();
    expect(await cleanupOrphans(store, { alert, confirm })).toBe(0);
    expect(alert).toHaveBeenCalledWith("没有发现无效数据，无需清理。");
    expect(confirm).not.toHaveBeenCalled();
  });
});
