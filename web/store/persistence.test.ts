import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EINK_FIX_KEY, RECORD_KEYS, SPACE_KEY } from "./localKeys";
import { MainSqlite } from "./mainSqlite";
import { migrateDatabase, schemaVersion } from "./migrate";
import { MIGRATIONS } from "./migrations";
import type { BookMeta, Mark } from "./records";
import { newStore, newWorld, openImage, TestImages, type TestWorld } from "./testkit";

const book = (id: string): BookMeta => ({ id, title: id, author: "", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id });
const mark = (id: string, bookId = "b1"): Mark => ({ id, bookId, blockIdx: 0, start: 0, end: 1, text: "x", color: "yellow", note: "", createdAt: 1 });
const count = async (world: TestWorld, space: string | null, table: string) => {
  const db = await openImage(world, space);
  return db.select(`SELECT COUNT(*) AS n FROM ${table}`)[0].n;
};
/** Counts the writes of a table from the cache on the store's open database. */
function countRewrites(store: ReturnType<typeof newStore>, table: string) {
  const spy = vi.spyOn(store.state.db!, "execMany");
  return () => spy.mock.calls.filter((c) => c[0].startsWith(`INSERT INTO ${table} `)).length;
}

describe("opening", () => {
  it("saves an empty version-14 image under the local key and remembers the local space", async () => {
    const world = newWorld();
    await newStore(world).initRepository(null);
    expect(world.storage.getItem(SPACE_KEY)).toBe("__local__");
    expect(schemaVersion(await openImage(world, null))).toBe(14);
    expect(await world.images.read("main-db:__local__")).not.toBeNull();
  });

  it("copies a legacy single-space image under the local key and keeps the legacy key", async () => {
    const world = newWorld();
    const old = await openImage(world, "scratch");
    await migrateDatabase(old, MIGRATIONS.filter((m) => m.version <= 9));
    old.exec("INSERT INTO books (id, title, format, added_at) VALUES ('legacy', 'L', 'txt', 1)");
    await world.images.write("main-db", old.exportImage());

    const store = newStore(world);
    await store.initRepository(null);
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["legacy"]);
    expect(await world.images.read("main-db")).not.toBeNull();
    expect(await world.images.read("main-db:__local__")).not.toBeNull();
    expect(schemaVersion(await openImage(world, null))).toBe(14);
  });

  it("keeps the rollback journal in memory, also after an export, and a failed transaction still rolls back", async () => {
    const db = await openImage(newWorld(), null);
    const mode = () => db.select<{ journal_mode: string }>("PRAGMA journal_mode")[0].journal_mode;
    expect(mode()).toBe("memory");
    db.execScript("CREATE TABLE t (a TEXT UNIQUE)");
    db.exportImage();
    expect(mode()).toBe("memory");
    db.exec("INSERT INTO t VALUES ('a')");
    expect(() => db.transaction(() => {
      db.exec("INSERT INTO t VALUES ('b')");
      db.exec("INSERT INTO t VALUES ('a')");
    })).toThrow();
    expect(db.select("SELECT a FROM t")).toEqual([{ a: "a" }]);
  });

  it("gives an account id with surrounding spaces the same space", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(" acc1 ");
    expect(world.storage.getItem(SPACE_KEY)).toBe("acc1");
    expect(await world.images.read("main-db:acc1")).not.toBeNull();
    await store.switchSpace("acc1");
    expect(world.images.writes.filter((k) => k !== "main-db:acc1")).toEqual([]);
  });

  it("prefers the remembered space, __local__ included, over the fallback", () => {
    const world = newWorld();
    const store = newStore(world);
    expect(store.rememberedSpace("acc9")).toBe("acc9");
    world.storage.setItem(SPACE_KEY, "__local__");
    expect(store.rememberedSpace("acc9")).toBeNull();
    world.storage.setItem(SPACE_KEY, "acc2");
    expect(store.rememberedSpace(null)).toBe("acc2");
  });

  it("imports the local-storage records once, only into a database without books", async () => {
    const world = newWorld();
    world.storage.setItem(RECORD_KEYS.books, JSON.stringify([book("a"), book("b")]));
    world.storage.setItem(RECORD_KEYS.marks, JSON.stringify([mark("m")]));
    world.storage.setItem(RECORD_KEYS.sessions, JSON.stringify([{ bookId: "a", startedAt: 1, durationSec: 60 }]));
    const first = newStore(world);
    await first.initRepository(null);
    expect(first.repo.listBooks()).toHaveLength(2);
    expect(first.repo.countMarks()).toBe(1);
    expect(first.repo.listReadingSessions()).toEqual([]);

    first.repo.removeBook("b");
    await first.saveEverythingNow();
    const second = newStore(world);
    await second.initRepository(null);
    expect(second.repo.listBooks().map((b) => b.id)).toEqual(["a"]);
  });

  it("turns a stored black reader background into eink once per profile", async () => {
    const world = newWorld();
    const first = newStore(world);
    await first.initRepository(null);
    first.repo.setSettings({ ...first.repo.getSettings(), readerBg: "black" });
    await first.saveEverythingNow();
    world.storage.removeItem(EINK_FIX_KEY);

    const second = newStore(world);
    await second.initRepository(null);
    expect(second.repo.getSettings().readerBg).toBe("eink");
    expect(world.storage.getItem(EINK_FIX_KEY)).toBe("1");
    second.repo.setSettings({ ...second.repo.getSettings(), readerBg: "black" });
    await second.saveEverythingNow();
    const third = newStore(world);
    await third.initRepository(null);
    expect(third.repo.getSettings().readerBg).toBe("black");
  });
});

describe("flushing", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("turns ten mark writes within 100 ms into one rewrite of marks and one image save", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    const rewrites = countRewrites(store, "marks");
    const saves = world.images.writes.length;
    for (let i = 0; i < 10; i++) {
      store.repo.addMark(mark("m" + i));
      await vi.advanceTimersByTimeAsync(10);
    }
    await vi.advanceTimersByTimeAsync(150);
    await store.state.flushing;
    expect(rewrites()).toBe(1);
    expect(world.images.writes.length - saves).toBe(1);
    expect(await count(world, null, "marks")).toBe(10);
  });

  it("runs exactly one more flush, at once, for a write that arrives during a flush", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    const rewrites = countRewrites(store, "marks");
    const release = world.images.hold();
    store.repo.addMark(mark("first"));
    await vi.advanceTimersByTimeAsync(150);
    expect(rewrites()).toBe(1); // the first flush waits on its image save
    store.repo.addMark(mark("second"));
    store.repo.addMark(mark("third"));
    release();
    await store.state.flushing;
    expect(rewrites()).toBe(2);
    expect(vi.getTimerCount()).toBe(0);
    expect(await count(world, null, "marks")).toBe(3);
  });

  it("keeps every stored row when a table rewrite fails, and retries that table with the next flush", async () => {
    const world = newWorld();
    const errors: unknown[] = [];
    const store = newStore(world, { log: { log: () => undefined, warn: () => undefined, error: (...a: unknown[]) => errors.push(a) } });
    await store.initRepository(null);
    store.repo.saveMarks([mark("a"), mark("b")]);
    await store.flushNow();

    const rewrites = countRewrites(store, "marks");
    store.repo.saveMarks([mark("a"), mark("b"), mark("c"), mark("c")]); // a duplicate id fails its insert
    await store.flushNow();
    expect(errors).toHaveLength(1);
    expect(await count(world, null, "marks")).toBe(2);
    expect(store.state.db!.select("SELECT COUNT(*) AS n FROM marks")[0].n).toBe(2);
    expect(store.state.dirty.has("marks")).toBe(true);

    store.repo.removeBook("nothing"); // any later flush takes marks along
    store.state.cache.marks = store.state.cache.marks.slice(0, 3);
    await store.flushNow();
    expect(rewrites()).toBe(2);
    expect(await count(world, null, "marks")).toBe(3);
  });

  it("writes progress at once with flushProgressNow and saves after the debounce", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    store.repo.setProgress({ bookId: "b1", page: 4, ratio: 0.5, updatedAt: 1 });
    await store.repo.flushProgressNow();
    expect(store.state.db!.select("SELECT page FROM progress")).toEqual([{ page: 4 }]);
    expect(await count(world, null, "progress")).toBe(0);
    await vi.advanceTimersByTimeAsync(500);
    await store.persistNow();
    expect(await count(world, null, "progress")).toBe(1);
  });
});

describe("hide handlers and the pre-exit save", () => {
  it("saves what is dirty on pagehide, and the pre-exit call waits for it all", async () => {
    const world = newWorld();
    const win = new EventTarget();
    const doc = Object.assign(new EventTarget(), { visibilityState: "visible" });
    const store = newStore(world, { page: { window: win, document: doc } });
    await store.initRepository(null);
    store.repo.addMark(mark("a"));
    win.dispatchEvent(new Event("pagehide"));
    await store.saveEverythingNow();
    expect(await count(world, null, "marks")).toBe(1);

    store.repo.addReadingSession({ bookId: "b1", startedAt: 1, durationSec: 60 });
    doc.visibilityState = "hidden";
    doc.dispatchEvent(new Event("visibilitychange"));
    await store.state.lock.run(() => undefined);
    expect(await count(world, null, "reading_sessions")).toBe(1);
  });

  it("issues the hide-time write while a save is still under way, so a reload right after keeps the change", async () => {
    const world = newWorld();
    const win = new EventTarget();
    const doc = Object.assign(new EventTarget(), { visibilityState: "visible" });
    const store = newStore(world, { page: { window: win, document: doc } });
    await store.initRepository(null);
    store.repo.upsertBook(book("imported"));
    world.images.hold(); // the flush's own write never gets issued: the page goes away first
    void store.flushNow();
    await vi.waitFor(() => expect(store.state.lock.idle).toBe(false));
    win.dispatchEvent(new Event("pagehide"));

    const next = newStore({ ...world, images: new TestImages(world.images.factory) });
    await next.initRepository(null);
    expect(next.repo.listBooks().map((b) => b.id)).toEqual(["imported"]);
  });
});

describe("local-storage mode", () => {
  it("takes over when the engine fails to load, and keeps sessions across page lives", async () => {
    const world = newWorld();
    const broken = { loadEngine: () => Promise.reject(new Error("wasm blocked")) };
    const first = newStore(world, broken);
    await first.initRepository(null);
    expect(first.usesDatabase()).toBe(false);
    first.repo.addReadingSession({ bookId: "b1", startedAt: 5, durationSec: 60 });
    first.repo.upsertBook(book("b1"));
    await first.saveEverythingNow();
    expect(JSON.parse(world.storage.getItem(RECORD_KEYS.books)!)).toHaveLength(1);

    const second = newStore(world, broken);
    await second.initRepository(null);
    expect(second.repo.listReadingSessions()).toEqual([{ bookId: "b1", startedAt: 5, durationSec: 60 }]);
    expect(second.repo.listBooks().map((b) => b.id)).toEqual(["b1"]);
    await second.switchSpace("acc");
    expect(world.storage.getItem(SPACE_KEY)).toBe("acc");
    expect(second.repo.listBooks()).toHaveLength(1);
  });

  it("saves the image once for several hide handlers of one page-hide, and again after a change", async () => {
    const world = newWorld();
    const win = new EventTarget();
    const doc = Object.assign(new EventTarget(), { visibilityState: "visible" });
    const store = newStore(world, { page: { window: win, document: doc } });
    await store.initRepository(null);
    await store.saveEverythingNow();
    await store.state.lock.run(() => undefined);
    store.repo.addMark(mark("a"));
    const before = world.images.writes.length;
    win.dispatchEvent(new Event("pagehide"));
    store.saveOnHide();
    store.saveOnHide();
    expect(world.images.writes.length - before).toBe(1);
    store.repo.addMark(mark("b"));
    store.saveOnHide();
    expect(world.images.writes.length - before).toBe(2);
  });

  it("writes dirty tables to their keys within the pagehide event itself", async () => {
    const world = newWorld();
    const win = new EventTarget();
    const doc = Object.assign(new EventTarget(), { visibilityState: "visible" });
    const store = newStore(world, { loadEngine: () => Promise.reject(new Error("no engine")), page: { window: win, document: doc } });
    await store.initRepository(null);
    store.repo.addMark(mark("quick"));
    win.dispatchEvent(new Event("pagehide"));
    expect(JSON.parse(world.storage.getItem(RECORD_KEYS.marks)!)).toMatchObject([{ id: "quick" }]);
  });

  it("takes over when the stored image is unreadable, leaving the image untouched", async () => {
    const world = newWorld();
    const junk = new TextEncoder().encode("definitely not a database file, just text".repeat(200));
    await world.images.write("main-db:__local__", junk);
    const store = newStore(world);
    await store.initRepository(null);
    expect(store.usesDatabase()).toBe(false);
    expect(await world.images.read("main-db:__local__")).toEqual(junk);
  });
});

describe("account spaces", () => {
  it("switches spaces with each its own records, and switching to the current space does nothing", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    const listener = vi.fn();
    store.repo.setDataChangedListener(listener);
    store.repo.upsertBook(book("local-book"));
    await store.switchSpace("acc");
    expect(store.repo.listBooks()).toEqual([]);
    expect(listener).toHaveBeenCalledTimes(1);
    await store.switchSpace(" acc ");
    expect(listener).toHaveBeenCalledTimes(1);
    await store.switchSpace(null);
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["local-book"]);
    expect(world.storage.getItem(SPACE_KEY)).toBe("__local__");
  });

  it("adopts local data only into an empty account space", async () => {
    const world = newWorld();
    const other = newStore(world);
    await other.initRepository("full");
    other.repo.upsertBook(book("theirs"));
    await other.saveEverythingNow();

    const store = newStore(world);
    await store.initRepository(null);
    store.repo.upsertBook(book("mine"));
    store.repo.addMark(mark("m"));
    expect(await store.adoptLocalData("full")).toBe(false);
    expect(store.currentSpace()).toBeNull();

    const listener = vi.fn();
    store.repo.setDataChangedListener(listener);
    expect(await store.adoptLocalData("fresh")).toBe(true);
    expect(store.currentSpace()).toBe("fresh");
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["mine"]);
    expect(listener).toHaveBeenCalled();
    expect(await count(world, "fresh", "marks")).toBe(1);
    expect(await count(world, "full", "books")).toBe(1);
  });

  it("adopts into the current, empty account space from the local space", async () => {
    const world = newWorld();
    const local = newStore(world);
    await local.initRepository(null);
    local.repo.upsertBook(book("mine"));
    await local.saveEverythingNow();

    const store = newStore(world);
    await store.initRepository("acc");
    expect(await store.adoptLocalData("acc")).toBe(true);
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["mine"]);
    expect(await store.adoptLocalData("acc")).toBe(false);
  });

  it.each([
    ["from the current space", "fresh", null],
    ["into the current space from the local one", "acc", "acc"],
  ])("adopts %s by copying what is stored, base and records, without exporting an image", async (_, account, opened) => {
    const world = newWorld();
    const local = newStore(world);
    await local.initRepository(null);
    local.repo.saveBooks([book("mine")]);
    await local.saveEverythingNow();
    local.repo.addMark(mark("m1"));
    await local.saveEverythingNow(); // a record beside the base
    expect((await world.images.readSpace("main-db:__local__")).records.length).toBeGreaterThan(0);

    const store = opened === null ? local : newStore(world);
    if (opened !== null) await store.initRepository(opened);
    const exports = vi.spyOn(MainSqlite.prototype, "exportImage");
    expect(await store.adoptLocalData(account)).toBe(true);
    expect(exports).not.toHaveBeenCalled();
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["mine"]);
    expect(store.repo.listMarksAll().map((m) => m.id)).toEqual(["m1"]);
    expect(await count(world, account, "marks")).toBe(1);
    expect(await count(world, null, "marks")).toBe(1);
    vi.restoreAllMocks();
  });

  it("leaves the account space empty when the copy is cut off, and a later adoption copies it all", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    store.repo.saveBooks([book("mine")]);
    await store.saveEverythingNow();
    store.repo.addMark(mark("m1"));
    await store.saveEverythingNow();
    world.images.abortNext = true; // the copy's one transaction
    await expect(store.adoptLocalData("fresh")).rejects.toThrow();
    expect(store.currentSpace()).toBeNull();
    expect(await world.images.readSpace("main-db:fresh")).toMatchObject({ image: null, records: [] });
    expect(await store.adoptLocalData("fresh")).toBe(true);
    expect(await count(world, "fresh", "marks")).toBe(1);
    expect(await count(world, "fresh", "books")).toBe(1);
  });

  it("stays on the previous space, cache and handle alike, when the new space fails to migrate", async () => {
    const world = newWorld();
    const broken = await openImage(world, "acc");
    broken.execScript("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL); INSERT INTO schema_version VALUES (1, 0), (2, 0), (3, 0), (4, 0), (5, 0);");
    await broken.persist();
    const brokenImage = await world.images.read("main-db:acc");

    const store = newStore(world);
    await store.initRepository(null);
    store.repo.upsertBook(book("local-book"));
    await expect(store.switchSpace("acc")).rejects.toThrow(/MIGRATION_FAILED/);
    expect(store.currentSpace()).toBeNull();
    expect(world.storage.getItem(SPACE_KEY)).toBe("__local__");
    expect(store.state.db!.accountId).toBeNull();

    store.repo.addMark(mark("after"));
    await store.saveEverythingNow();
    expect(await count(world, null, "books")).toBe(1);
    expect(await count(world, null, "marks")).toBe(1);
    expect(await world.images.read("main-db:acc")).toEqual(brokenImage);
  });
});
