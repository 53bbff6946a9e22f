import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BookMeta, Mark, ReviewCard } from "./records";
import { newStore, newWorld } from "./testkit";
import type { RepoChangeHook } from "./state";

const NOW = 1_700_000_000_000;

function book(id: string, addedAt: number, lastReadAt: number | null, extra: Partial<BookMeta> = {}): BookMeta {
  return { id, title: id, author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt, lastReadAt, sourceRef: id, ...extra };
}
const mark = (id: string, createdAt: number, extra: Partial<Mark> = {}): Mark => ({
  id, bookId: "b1", blockIdx: 0, start: 0, end: 3, text: "abc", color: "yellow", note: "", createdAt, ...extra,
});
const card = (id: string, bookId: string, dueAt = 0): ReviewCard => ({
  id, bookId, kind: "qa", front: id, back: "", tags: [], origin: "ai", createdAt: 1, updatedAt: 1, dueAt, intervalDays: 0, ease: 2.5, reps: 0, lapses: 0,
});

let store: ReturnType<typeof newStore>;
let hook: ReturnType<typeof vi.fn<RepoChangeHook>>;
beforeEach(async () => {
  store = newStore(newWorld(), { now: () => NOW });
  await store.initRepository(null);
  hook = vi.fn<RepoChangeHook>();
  store.repo.setRepoChangeHook(hook);
});

describe("repo books", () => {
  it("list the most recently read first; never-opened books last, later added first", () => {
    store.repo.saveBooks([book("never-old", 1, null), book("read-old", 2, 10), book("never-new", 5, null), book("read-new", 3, 20)]);
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["read-new", "read-old", "never-new", "never-old"]);
  });

  it("upsert a stored book in place with version + 1 and no hook; a new book goes first", () => {
    store.repo.saveBooks([book("a", 1, null), book("b", 2, null, { syncVersion: 1 })]);
    store.repo.upsertBook(book("b", 2, null, { syncVersion: 1, title: "B2" }));
    store.repo.upsertBook(book("c", 0, null));
    expect(store.state.cache.books.map((b) => [b.id, b.syncVersion, b.updatedAt])).toEqual([
      ["c", 1, NOW],
      ["a", undefined, undefined],
      ["b", 2, NOW],
    ]);
    expect(hook).not.toHaveBeenCalled();
  });
});

describe("repo marks, bookmarks and progress", () => {
  it("run the mark lifecycle: add stamps from createdAt at version 1, update raises it and hooks, remove does not", () => {
    store.repo.addMark(mark("m1", 500));
    expect(store.repo.listMarks("b1")[0]).toMatchObject({ updatedAt: 500, syncVersion: 1 });
    store.repo.updateMark("m1", { note: "n" }, 900);
    expect(store.repo.listMarks("b1")[0]).toMatchObject({ note: "n", updatedAt: 900, syncVersion: 2 });
    store.repo.updateMark("missing", { note: "x" });
    store.repo.removeMark("m1");
    expect(hook.mock.calls.map((c) => [c[0], c[1]])).toEqual([["highlight", "m1"], ["highlight", "m1"]]);
    expect(store.repo.countMarks()).toBe(0);
    expect(store.state.dirty.has("marks")).toBe(true);
  });

  it("list marks oldest first", () => {
    store.repo.saveMarks([mark("late", 30), mark("early", 10), mark("other", 20, { bookId: "b2" })]);
    expect(store.repo.listMarks("b1").map((m) => m.id)).toEqual(["early", "late"]);
    expect(store.repo.listMarksAll().map((m) => m.id)).toEqual(["early", "other", "late"]);
  });

  it("setBookmarks with all but one removes exactly that one and hooks each remaining", () => {
    const bm = (id: string, bookId: string) => ({ id, bookId, page: 0, label: "第 1 页", createdAt: 1 });
    const all = [bm("x1", "b1"), bm("x2", "b1"), bm("y1", "b2")];
    store.repo.setBookmarks(all);
    hook.mockClear();
    store.repo.setBookmarks(all.filter((b) => b.id !== "x2"));
    expect(store.repo.listBookmarks("b1").map((b) => b.id)).toEqual(["x1"]);
    expect(store.repo.listBookmarks("b2").map((b) => b.id)).toEqual(["y1"]);
    expect(hook.mock.calls.map((c) => c[1])).toEqual(["x1", "y1"]);
  });

  it.each([
    ["no createdAt takes updatedAt", { updatedAt: 5 }, 5],
    ["neither takes now", {}, NOW],
    ["own createdAt stays", { createdAt: 3, updatedAt: 5 }, 3],
  ])("setProgress: %s and moves the record to the end", (_n, extra, createdAt) => {
    store.repo.setProgress({ bookId: "b1", page: 1, ratio: 0.1, updatedAt: 0 });
    store.repo.setProgress({ bookId: "b2", page: 1, ratio: 0.1, updatedAt: 0 });
    store.repo.setProgress({ bookId: "b1", page: 2, ratio: 0.2, ...extra } as never, 777);
    expect(store.repo.listProgress().map((p) => p.bookId)).toEqual(["b2", "b1"]);
    expect(store.repo.getProgress("b1")).toMatchObject({ createdAt, updatedAt: 777, syncVersion: 1 });
    expect(hook).toHaveBeenLastCalledWith("progress", "b1", expect.objectContaining({ page: 2 }));
  });
});

describe("repo settings", () => {
  it("read the former font list as the current default and a missing flipDirection as h", () => {
    const { flipDirection: _omit, ...rest } = store.repo.getSettings();
    store.state.cache.settings = { ...rest, fontFamily: "Source Han Serif SC, Songti SC, serif" } as never;
    const s = store.repo.getSettings();
    expect(s.fontFamily).toBe("Source Han Serif SC, Noto Serif CJK SC, Songti SC, SimSun, 宋体, serif");
    expect(s.flipDirection).toBe("h");
    expect(store.state.cache.settings.fontFamily).toBe("Source Han Serif SC, Songti SC, serif");
  });

  it("keep the turn direction across a reload, though the settings row has no column for it", async () => {
    const world = newWorld();
    const first = newStore(world, { now: () => NOW });
    await first.initRepository(null);
    first.repo.setSettings({ ...first.repo.getSettings(), flipDirection: "v" });
    await first.flushNow();
    const again = newStore(world, { now: () => NOW });
    await again.initRepository(null);
    expect(again.repo.getSettings().flipDirection).toBe("v");
  });

  it("setSettings stamps and hooks with setting/global", () => {
    store.repo.setSettings({ ...store.repo.getSettings(), fontSize: 22 }, 1234);
    expect(store.repo.getSettings()).toMatchObject({ fontSize: 22, updatedAt: 1234, syncVersion: 1 });
    expect(hook).toHaveBeenCalledWith("setting", "global", expect.objectContaining({ fontSize: 22 }));
  });
});

describe("repo cards and shares", () => {
  it("prune with every id kept removes nothing and leaves the table clean", async () => {
    store.repo.upsertCards([card("c1", "b1"), card("c2", "b1"), card("c3", "b2")]);
    await store.flushNow();
    expect(store.repo.pruneCards("b1", ["c1", "c2"])).toBe(0);
    expect(store.state.dirty.size).toBe(0);
    expect(store.repo.pruneCards("b1", ["c2"])).toBe(1);
    expect(store.repo.listCards().map((c) => c.id)).toEqual(["c2", "c3"]);
  });

  it("upsertCards replaces in place and appends; upsertCard stamps", () => {
    store.repo.upsertCards([card("c1", "b1", 30), card("c2", "b1", 10)]);
    store.repo.upsertCards([card("c3", "b1", 20), { ...card("c1", "b1", 30), front: "new" }]);
    expect(store.repo.listCards("b1").map((c) => c.id + ":" + c.front)).toEqual(["c1:new", "c2:c2", "c3:c3"]);
    expect(store.repo.listCardsSorted().map((c) => c.id)).toEqual(["c2", "c3", "c1"]);
    expect(store.repo.upsertCard(card("c2", "b1"))).toMatchObject({ updatedAt: NOW, syncVersion: 1 });
    store.repo.removeCardsByBook("b1");
    expect(store.repo.listCards()).toEqual([]);
  });

  it("shares: add puts the card first, update ignores unknown ids, list is newest first", () => {
    const share = (id: string, createdAt: number) => ({ id, author: "我", avatarColor: "", bookTitle: "", bookAuthor: "", kind: "review", excerpt: "", comment: "", createdAt, likes: 0, liked: false, mine: true, seed: false, comments: [] });
    store.repo.addShare(share("s1", 10));
    store.repo.addShare(share("s2", 5));
    store.repo.updateShare(share("ghost", 99));
    expect(store.state.cache.shares.map((s) => s.id)).toEqual(["s2", "s1"]);
    expect(store.repo.listShares().map((s) => s.id)).toEqual(["s1", "s2"]);
  });
});

describe("repo hooks", () => {
  it("a throwing hook neither undoes the write nor blocks the next one; a throwing listener is swallowed", () => {
    store.repo.setRepoChangeHook(() => {
      throw new Error("boom");
    });
    store.repo.setDataChangedListener(() => {
      throw new Error("boom");
    });
    expect(() => store.repo.addMark(mark("a", 1))).not.toThrow();
    expect(() => store.repo.addMark(mark("b", 2))).not.toThrow();
    expect(() => store.repo.notifyDataChanged()).not.toThrow();
    expect(store.repo.countMarks()).toBe(2);
  });
});

describe("repo marks through the database", () => {
  it("keep every field across a save and a new page life; an empty chapter comes back absent", async () => {
    const world = newWorld();
    const first = newStore(world, { now: () => NOW });
    await first.initRepository(null);
    const full = mark("m_full", 10, { blockIdx: 7, start: 2, end: 9, text: "满纸荒唐言", color: "green", note: "O'Brien; DROP TABLE marks", chapter: "第一回" });
    first.repo.addMark(full);
    first.repo.addMark(mark("m_page", 20, { start: 0, end: 0, text: "本页笔记（第 3 页）", chapter: "" }));
    first.repo.updateMark("m_full", { note: "改过" }, NOW + 5);
    await first.saveEverythingNow();

    const next = newStore(world, { now: () => NOW });
    await next.initRepository(null);
    const [a, b] = next.repo.listMarks("b1");
    expect(a).toEqual({ ...full, note: "改过", updatedAt: NOW + 5, syncVersion: 2 });
    expect(b).toMatchObject({ id: "m_page", start: 0, end: 0, updatedAt: 20, syncVersion: 1 });
    expect(b).not.toHaveProperty("chapter");
  });

  it("treat a replacement without a version of its own as an edit: version up, updated now, same place", () => {
    store.repo.addMark(mark("a", 1));
    store.repo.addMark(mark("b", 2));
    store.repo.updateMark("a", { note: "mine" }, 50);
    store.repo.addMark(mark("a", 1, { text: "again" }));
    expect(store.state.cache.marks.map((m) => m.id)).toEqual(["a", "b"]);
    expect(store.repo.getMark("a")).toMatchObject({ text: "again", syncVersion: 3, updatedAt: NOW });
    // a record that brings its own version (sync, restores) is stored as it comes
    store.repo.addMark(mark("b", 2, { syncVersion: 7, updatedAt: 70 }));
    expect(store.repo.getMark("b")).toMatchObject({ syncVersion: 7, updatedAt: 70 });
    expect(store.repo.getMark("zz")).toBeUndefined();
  });
});
