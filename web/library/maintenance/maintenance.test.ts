import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { IDBFactory } from "fake-indexeddb";
import { checkStorageWarning, estimateStorage, formatBytes, formatSize, measureLocalData, storageWarning } from "./storage";
import { cleanupOrphans, countOrphans, orphanTotal } from "./orphans";
import { newStore, newWorld } from "../../store/testkit";
import type { BookMeta, Mark, ReviewCard } from "../../store";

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

describe("storage without a quota (the desktop web view)", () => {
  afterEach(() => vi.unstubAllGlobals());

  async function put(idb: IDBFactory, name: string, store: string, key: string, value: unknown) {
    const db = await new Promise<IDBDatabase>((ok, fail) => {
      const req = idb.open(name, 1);
      req.onupgradeneeded = () => req.result.createObjectStore(store);
      req.onsuccess = () => ok(req.result);
      req.onerror = () => fail(req.error);
    });
    await new Promise<void>((ok, fail) => {
      const tx = db.transaction(store, "readwrite");
      tx.objectStore(store).put(value, key);
      tx.oncomplete = () => ok();
      tx.onerror = () => fail(tx.error);
    });
    db.close();
  }

  it("measures the record database and the book files, and creates no database it does not find", async () => {
    const idb = new IDBFactory();
    await put(idb, "qm-main-sqlite", "sqlite", "main-db:__local__", new Uint8Array(3 * MB));
    await put(idb, "qm-main-sqlite", "sqlite", "main-db:acc", new Uint8Array(MB));
    expect(await measureLocalData(idb)).toEqual({ database: 4 * MB, bookFiles: 0 });
    expect((await idb.databases()).map((d) => d.name)).toEqual(["qm-main-sqlite"]);
    await put(idb, "quillmar", "files", "bk1", new Uint8Array(2 * MB));
    expect(await measureLocalData(idb)).toEqual({ database: 4 * MB, bookFiles: 2 * MB });
    expect(await measureLocalData(undefined)).toEqual({ database: 0, bookFiles: 0 });
  });

  it("warns about records left by removed books, with the measured sizes, so the clean-up can be reached", async () => {
    vi.stubGlobal("navigator", {});
    const idb = new IDBFactory();
    await put(idb, "qm-main-sqlite", "sqlite", "main-db:__local__", new Uint8Array(3 * MB));
    const w = await storageWarning({ measure: () => measureLocalData(idb), orphans: () => 7 });
    expect(w.warn).toBe(true);
    expect(w.usage.usage).toBe(3 * MB);
    expect(w.text).toBe("本地数据已占用约 3.0 MB（书库数据 3.0 MB，书籍文件 0 B）。已删除的书还留有 7 项残留数据，建议清理无效数据。");

    const clean = await storageWarning({ measure: () => measureLocalData(idb), orphans: () => 0 });
    expect(clean.warn).toBe(false);
    const big = await storageWarning({ measure: async () => ({ database: 0, bookFiles: 1024 * MB }), orphans: () => 0 });
    expect(big.warn).toBe(true);
    expect(big.text).toBe("本地数据已占用约 1.0 GB（书库数据 0 B，书籍文件 1.0 GB）。浏览器未提供存储配额信息，无法判断是否接近上限。");
  });
});

const NOW = 1_700_000_000_000;
const book = (id: string): BookMeta => ({ id, title: id, author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id });
const mark = (id: string, bookId: string): Mark => ({ id, bookId, blockIdx: 0, start: 0, end: 1, text: "x", color: "yellow", note: "", createdAt: 1 });
const card = (id: string, bookId: string): ReviewCard => ({
  id, bookId, kind: "qa", front: id, back: "", tags: [], origin: "ai", createdAt: 1, updatedAt: 1, dueAt: 0, intervalDays: 0, ease: 2.5, reps: 0, lapses: 0,
});

// One store for the cases: each case rewrites every table it reads.
let store: ReturnType<typeof newStore>;

function library() {
  const { repo } = store;
  repo.replaceProgress([]);
  repo.replaceCards([]);
  repo.saveBooks([book("b1"), book("b2")]);
  repo.saveMarks([mark("m1", "b1"), mark("m2", "b2"), ...[1, 2, 3, 4, 5].map((i) => mark("om" + i, "gone"))]);
  repo.setBookmarks([{ id: "k1", bookId: "b1", page: 3, label: "", createdAt: 1 }]);
  repo.setProgress({ bookId: "b1", page: 2, ratio: 0.1, updatedAt: 1 });
  repo.setProgress({ bookId: "gone", page: 9, ratio: 0.9, updatedAt: 1 });
  repo.upsertCards([card("c1", "b2"), card("oc1", "gone"), card("oc2", "gone")]);
  const snapshot = () => JSON.stringify([repo.listMarks("b1"), repo.listMarks("b2"), repo.listBookmarks("b1"), repo.getProgress("b1"), repo.listCards("b2")]);
  return { repo, snapshot };
}

describe("orphan cleanup", () => {
  // Opening the database (engine, migrations, first image) is slow on a busy machine: once, untimed.
  beforeAll(async () => {
    store = newStore(newWorld(), { now: () => NOW });
    await store.initRepository(null);
  }, 120_000);

  it("counts, asks and removes only orphans; listed books' records stay as they were", async () => {
    const { repo, snapshot } = library();
    const before = snapshot();
    expect(countOrphans(repo)).toEqual({ orphanMarks: 5, orphanBookmarks: 0, orphanProgress: 1, orphanCards: 2 });
    const confirm = vi.fn((_text: string) => true);
    expect(await cleanupOrphans(repo, { alert: vi.fn(), confirm })).toBe(8);
    expect(confirm.mock.calls[0][0]).toBe(
      "将清理以下「已删除书籍的残留数据」：\n  · 标注 5 条\n  · 书签 0 条\n  · 阅读进度 1 条\n  · 复习卡片 2 张\n\n共8 项。正在阅读的书籍数据不会被删除。\n确定继续？",
    );
    expect(snapshot()).toBe(before);
    expect([repo.countMarks(), repo.listProgress().length, repo.listCards().length]).toEqual([2, 1, 1]);
    expect(orphanTotal(countOrphans(repo))).toBe(0);
  });

  it("changes nothing when declined", async () => {
    const { repo } = library();
    expect(await cleanupOrphans(repo, { alert: vi.fn(), confirm: async () => false })).toBe(0);
    expect(orphanTotal(countOrphans(repo))).toBe(8);
  });

  it("says so when there is nothing to clean", async () => {
    const { repo } = library();
    await cleanupOrphans(repo, { alert: vi.fn(), confirm: () => true });
    const alert = vi.fn();
    const confirm = vi.fn();
    expect(await cleanupOrphans(repo, { alert, confirm })).toBe(0);
    expect(alert).toHaveBeenCalledWith("没有发现无效数据，无需清理。");
    expect(confirm).not.toHaveBeenCalled();
  });
});
