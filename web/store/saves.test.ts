import { afterEach, describe, expect, it, vi } from "vitest";
import { IDBObjectStore } from "fake-indexeddb";
import { compactSpace, FoldMemory } from "./compact";
import { chainOf, recordBytes, type Change } from "./changeLog";
import { serialize } from "node:v8";
import { BASE_PART_BYTES, baseOps, PART_BATCH, changedBaseOps, RECORD_PIECE_BYTES, RECORD_READ_BYTES, recordOps, WriteOps } from "./imageStore";
import { MainSqlite, SMALL_IMAGE_BYTES } from "./mainSqlite";
import type { BookMeta, Mark } from "./records";
import { saveOnHide } from "./flush";
import { loadNodeEngine, newStore, newWorld, openImage, TestImages, type TestWorld } from "./testkit";

const KEY = "main-db:__local__";
const book = (id: string): BookMeta => ({ id, title: "书 " + id, author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id });
const mark = (id: string, bookId = "b1"): Mark => ({ id, bookId, blockIdx: 0, start: 0, end: 1, text: "划线的文字", color: "yellow", note: "", createdAt: 1 });

/** A new page life over the same stored data (its own connection, no held or failing writes). */
async function nextPage(world: TestWorld) {
  const store = newStore({ ...world, images: new TestImages(world.images.factory) });
  await store.initRepository(null);
  return store;
}

async function library(world: TestWorld) {
  const store = newStore(world);
  await store.initRepository(null);
  store.repo.saveBooks(Array.from({ length: 200 }, (_, i) => book("b" + i)));
  store.repo.saveMarks(Array.from({ length: 2000 }, (_, i) => mark("m" + i, "b" + (i % 200))));
  await store.saveEverythingNow();
  return store;
}

describe("saves write what changed", () => {
  it("a position-only save writes one small change record, and the next page life reads it back", async () => {
    const world = newWorld();
    const store = await library(world);
    const db = store.state.db!;
    store.repo.setProgress({ bookId: "b7", page: 42, ratio: 0.5, updatedAt: 1 });
    await store.flushNow();
    expect(db.lastSave.kind).toBe("changes");
    expect(db.lastSave.bytes).toBeLessThan(1024);

    store.repo.upsertBook(book("new"));
    await store.flushNow();
    expect(db.lastSave).toMatchObject({ kind: "changes" });
    expect(db.lastSave.bytes).toBeLessThan(1024);

    const next = await nextPage(world);
    expect(next.repo.getProgress("b7")?.page).toBe(42);
    expect(next.repo.listBooks()).toHaveLength(201);
    expect(next.repo.countMarks()).toBe(2000);
  });

  it("folds the records into a new base, and the data reads the same", async () => {
    const world = newWorld();
    const store = await library(world);
    for (let i = 0; i < 5; i++) {
      store.repo.addMark(mark("extra" + i));
      await store.flushNow();
    }
    expect((await world.images.readSpace(KEY)).records.length).toBeGreaterThan(0);
    expect(await compactSpace(world.images, await loadNodeEngine(), KEY)).toBe(true);
    const stored = await world.images.readSpace(KEY);
    expect(stored.records).toEqual([]);
    expect(stored.upTo).toBeGreaterThan(0);

    store.repo.addMark(mark("after"));
    await store.flushNow();
    expect(store.state.db!.lastSave.kind).toBe("changes");
    const next = await nextPage(world);
    expect(next.repo.countMarks()).toBe(2006);
  });

  it.each([false, true])("refuses to fold over a base the page wrote meanwhile (paced: %s)", async (paced) => {
    const world = newWorld();
    const store = await library(world);
    store.repo.addMark(mark("x"));
    await store.flushNow();
    const folder = new TestImages(world.images.factory, paced);
    const release = folder.hold();
    const folding = compactSpace(folder, await loadNodeEngine(), KEY);
    await vi.waitFor(() => expect(folder.writes).toHaveLength(1)); // it has read the space and waits to write
    store.repo.addMark(mark("y"));
    await store.flushNow();
    await world.images.write(KEY, store.state.db!.exportImage()); // the page writes a whole new base
    release();
    await expect(folding).rejects.toThrow();
    const next = await nextPage(world);
    expect(next.repo.listMarksAll().map((m) => m.id)).toContain("y");
  });
});

describe("crash safety: a save that does not finish leaves the last complete save", () => {
  it("an aborted IndexedDB transaction loads the previous state, and the next save writes its changes again (no image)", async () => {
    const world = newWorld();
    const store = await library(world);
    store.repo.addMark(mark("lost"));
    world.images.abortNext = true;
    await store.flushNow();
    let next = await nextPage(world);
    expect(next.repo.countMarks()).toBe(2000);
    expect(next.repo.listMarksAll().some((m) => m.id === "lost")).toBe(false);

    store.repo.addMark(mark("kept"));
    await store.flushNow();
    expect(store.state.db!.lastSave.kind).toBe("changes");
    next = await nextPage(world);
    expect(next.repo.listMarksAll().map((m) => m.id)).toEqual(expect.arrayContaining(["lost", "kept"]));
    const stored = await world.images.readSpace(KEY);
    expect(chainOf(stored)).toHaveLength(stored.records.length); // one chain, nothing left off it
  });

  it("a page closed while its save is under way loads the state before that save", async () => {
    const world = newWorld();
    const store = await library(world);
    store.repo.setProgress({ bookId: "b1", page: 3, ratio: 0.1, updatedAt: 1 });
    await store.flushNow();
    store.repo.setProgress({ bookId: "b1", page: 9, ratio: 0.9, updatedAt: 2 });
    store.repo.addMark(mark("half"));
    world.images.hold(); // the write never gets issued: the page is gone
    void store.flushNow();
    const next = await nextPage(world);
    expect(next.repo.getProgress("b1")?.page).toBe(3);
    expect(next.repo.countMarks()).toBe(2000);
  });

  it("never applies a record whose predecessor is missing (no mixture), and the next save drops it", async () => {
    const world = newWorld();
    const store = await library(world);
    const base = store.state.db!.exportImage();
    await world.images.run(KEY, baseOps(KEY, base, 0, true));
    const insert = "INSERT INTO marks (id, book_id, block_idx, start_off, end_off, text, color, note, created_at) VALUES (?, 'b1', 0, 0, 1, 'x', 'yellow', '', 1)";
    await world.images.run(KEY, recordOps(KEY, { seq: 2, prev: 1, changes: [{ sql: insert, values: [["second"]] }] }));
    const next = await nextPage(world);
    expect(next.repo.listMarksAll().some((m) => m.id === "second")).toBe(false);
    next.repo.addMark(mark("later"));
    await next.flushNow();
    // that save took the stray record's place in its own transaction, without exporting an image
    expect(next.state.db!.lastSave.kind).toBe("changes");
    const stored = await world.images.readSpace(KEY);
    expect(JSON.stringify(stored.records)).not.toContain("second");
    expect(chainOf(stored)).toHaveLength(stored.records.length);
    const third = await nextPage(world);
    expect(third.repo.listMarksAll().map((m) => m.id)).toContain("later");
    expect(third.repo.listMarksAll().some((m) => m.id === "second")).toBe(false);
  });

  it("loads an image stored whole by an earlier version, and saves changes beside it from then on", async () => {
    const world = newWorld();
    const old = await library(world);
    // what an earlier version stored: the image as one value, and a meta record that names no parts
    await world.images.run(KEY, [
      { removeBase: KEY },
      { put: KEY, value: old.state.db!.exportImage() },
      { put: [KEY, 0], value: { upTo: 0, gen: "earlier" } },
      { removeRecords: { key: KEY, upTo: Infinity } },
    ]);
    const store = await nextPage(world);
    expect(store.repo.countMarks()).toBe(2000);
    store.repo.addMark(mark("new"));
    await store.flushNow();
    expect(store.state.db!.lastSave.kind).toBe("changes");
    expect((await nextPage(world)).repo.countMarks()).toBe(2001);
  });
});

/** Every value stored for the space, by key. */
async function storedValues(world: TestWorld): Promise<{ key: IDBValidKey; value: unknown }[]> {
  const db = await new Promise<IDBDatabase>((ok, fail) => {
    const r = world.images.factory.open("qm-main-sqlite");
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  });
  try {
    const store = db.transaction("sqlite").objectStore("sqlite");
    const ask = <T>(r: IDBRequest<T>) => new Promise<T>((ok) => (r.onsuccess = () => ok(r.result)));
    const [keys, values] = await Promise.all([ask(store.getAllKeys()), ask(store.getAll())]);
    return keys.map((key, i) => ({ key, value: values[i] }));
  } finally {
    db.close();
  }
}

const isPart = (key: unknown) => Array.isArray(key) && key[1] === "base";
/** Chromium stores a value whose serialized form reaches 64 KiB as a blob beside the record, at three to four
 * times the cost; a stored value keeps a kilobyte below (V8's serializer, as the engine uses it). */
const unwrapped = (value: unknown) => expect(serialize(value).byteLength).toBeLessThan(63 * 1024);
const isPiece = (key: unknown) => Array.isArray(key) && key[1] === "piece";

/** Watches the reads of base parts: how many requests read parts, and how many parts they brought. */
function watchPartReads() {
  const seen = { requests: 0, parts: 0 };
  const partKeyOrRange = (q: unknown) => isPart(q) || (typeof q === "object" && q !== null && "lower" in q && isPart(q.lower));
  const get = IDBObjectStore.prototype.get;
  const getAll = IDBObjectStore.prototype.getAll;
  vi.spyOn(IDBObjectStore.prototype, "get").mockImplementation(function (this: IDBObjectStore, query: IDBValidKey | IDBKeyRange) {
    const req = get.call(this, query);
    if (partKeyOrRange(query)) {
      seen.requests++;
      req.addEventListener("success", () => void (seen.parts += req.result === undefined ? 0 : 1));
    }
    return req;
  });
  vi.spyOn(IDBObjectStore.prototype, "getAll").mockImplementation(function (this: IDBObjectStore, query?: IDBValidKey | IDBKeyRange | null, count?: number) {
    const req = getAll.call(this, query, count);
    if (partKeyOrRange(query)) {
      seen.requests++;
      req.addEventListener("success", () => void (seen.parts += req.result.length));
    }
    return req;
  });
  return seen;
}

/**
 * Watches the object stores' puts: how many were waiting for their answer at most, and a hook per part put
 * (or per piece put, with `of` "piece").
 */
function watchPuts(onPart?: (n: number, store: IDBObjectStore) => void, of: "part" | "piece" = "part") {
  const put = IDBObjectStore.prototype.put;
  const seen = { parts: 0, waiting: 0, mostWaiting: 0 };
  vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, value: unknown, key?: IDBValidKey) {
    if (of === "part" ? isPart(key) : isPiece(key)) {
      seen.parts++;
      onPart?.(seen.parts, this);
    }
    const req = put.call(this, value, key);
    seen.mostWaiting = Math.max(seen.mostWaiting, ++seen.waiting);
    const settle = () => void seen.waiting--;
    req.addEventListener("success", settle);
    req.addEventListener("error", settle);
    return req;
  });
  return seen;
}

describe("a failed save", () => {
  it("that a page-hide write had already built on is written again with the save built on it, as the next record (no image)", async () => {
    const world = newWorld();
    const store = await library(world);
    await store.state.db!.images.keepOpen();
    const release = world.images.hold();
    store.repo.addMark(mark("first"));
    const flushing = store.flushNow(); // its write waits
    await vi.waitFor(() => expect(world.images.writes.length).toBeGreaterThan(0));
    store.repo.addMark(mark("second"));
    saveOnHide(store.state); // writes the waiting record again with a new one built on it
    world.images.failWrites = true; // and the waiting write itself then fails
    release();
    await flushing;
    world.images.failWrites = false;
    const exports = vi.spyOn(store.state.db!, "exportImage");
    store.repo.addMark(mark("third"));
    await store.flushNow();
    expect(store.state.db!.lastSave.kind).toBe("changes");
    expect(exports).not.toHaveBeenCalled();
    const ids = (await nextPage(world)).repo.listMarksAll().map((m) => m.id);
    expect(ids).toEqual(expect.arrayContaining(["first", "second", "third"]));
    const stored = await world.images.readSpace(KEY);
    expect(chainOf(stored)).toHaveLength(stored.records.length);
  });

  it("of a new space's first image, after a page-hide record was built on it, takes that record along", async () => {
    const world = newWorld();
    const db = new MainSqlite(world.images, loadNodeEngine);
    await db.init("acc");
    db.execScript("CREATE TABLE t (a TEXT)");
    db.exec("INSERT INTO t VALUES ('one')");
    await world.images.keepOpen();
    const release = world.images.hold();
    const first = db.persist(); // the new space's image; its write waits
    await vi.waitFor(() => expect(world.images.writes).toHaveLength(1));
    db.exec("INSERT INTO t VALUES ('two')");
    expect(db.persistSync()).toBe(true); // the page hides: the image again, and a record built on it
    world.images.failWrites = true;
    release();
    await expect(first).rejects.toThrow();
    world.images.failWrites = false;
    db.exec("INSERT INTO t VALUES ('three')");
    await db.persist();
    const next = await openImage(world, "acc");
    expect(next.select("SELECT a FROM t ORDER BY rowid").map((r) => r.a)).toEqual(["one", "two", "three"]);
    const stored = await world.images.readSpace("main-db:acc");
    expect(chainOf(stored)).toHaveLength(stored.records.length);
  });
});

describe("a space without a base", () => {
  /** A new space's database grown past what the page exports, none of it saved yet. */
  async function largeNewSpace(world: TestWorld) {
    const db = new MainSqlite(world.images, loadNodeEngine);
    await db.init("acc");
    db.execScript("CREATE TABLE t (a TEXT)");
    db.execMany("INSERT INTO t VALUES (?)", Array.from({ length: 400 }, (_, i) => [String(i).padEnd(1000, "x")]));
    expect(Number(db.select("PRAGMA page_count")[0].page_count) * 4096).toBeGreaterThan(SMALL_IMAGE_BYTES);
    return db;
  }
  const rows = async (world: TestWorld) => (await openImage(world, "acc")).select("SELECT count(*) AS n FROM sqlite_master WHERE name = 't'")[0].n === 0 ? -1 : (await openImage(world, "acc")).select("SELECT count(*) AS n FROM t")[0].n;

  it("is saved as records, never as an image exported by the page; the fold gives it a base", async () => {
    const world = newWorld();
    const db = await largeNewSpace(world);
    const exports = vi.spyOn(db, "exportImage");
    const folds: string[] = [];
    db.onCompactWanted = (key) => folds.push(key);
    await db.persist();
    expect(db.lastSave.kind).toBe("changes");
    expect(exports).not.toHaveBeenCalled();
    expect(folds).toEqual(["main-db:acc"]); // asked for once its first record is stored
    expect(await rows(world)).toBe(400);
    db.exec("INSERT INTO t VALUES ('more')");
    await db.persist();
    expect(folds).toHaveLength(1);
    expect(await compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), "main-db:acc")).toBe(true);
    const stored = await world.images.readSpace("main-db:acc");
    expect(stored.image).not.toBeNull();
    expect(stored.records).toEqual([]);
    expect(await rows(world)).toBe(401);
  });

  it.each([
    ["aborted", (world: TestWorld) => void (world.images.abortNext = true)],
    ["failed", (world: TestWorld) => void (world.images.failWrites = true)],
  ])("whose first record is %s loads empty, and the next save writes all of it", async (_, interrupt) => {
    const world = newWorld();
    const db = await largeNewSpace(world);
    interrupt(world);
    await expect(db.persist()).rejects.toThrow();
    world.images.failWrites = false;
    expect(await rows(world)).toBe(-1);
    await db.persist();
    expect(db.lastSave.kind).toBe("changes");
    expect(await rows(world)).toBe(400);
  });
});

describe("the base image in parts", () => {
  afterEach(() => vi.restoreAllMocks());

  it("stores no value larger than a part; the worker's fold writes its parts one at a time, and the data reads the same", async () => {
    const world = newWorld();
    const store = await library(world);
    store.repo.addMark(mark("extra"));
    await store.flushNow();
    const seen = watchPuts();
    expect(await compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY)).toBe(true);
    expect(seen.parts).toBeGreaterThan(2);
    expect(seen.mostWaiting).toBe(1);
    const values = await storedValues(world);
    expect(values.filter((v) => isPart(v.key))).toHaveLength(seen.parts);
    for (const v of values) expect(v.value instanceof Uint8Array ? v.value.byteLength : 0).toBeLessThanOrEqual(BASE_PART_BYTES);
    for (const v of values) unwrapped(v.value);
    const next = await nextPage(world);
    expect(next.repo.countMarks()).toBe(2001);
  });

  it("a fold cut off after some of its parts loads the last complete save, and a later fold completes", async () => {
    const world = newWorld();
    const store = await library(world);
    store.repo.addMark(mark("extra"));
    await store.flushNow();
    const before = await storedValues(world);
    watchPuts((n, os) => {
      if (n === 2) os.transaction.abort(); // the worker or the page goes away mid-write
    });
    await expect(compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY)).rejects.toThrow();
    vi.restoreAllMocks();
    expect(await storedValues(world)).toEqual(before);
    expect((await nextPage(world)).repo.countMarks()).toBe(2001);
    expect(await compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY)).toBe(true);
    expect((await nextPage(world)).repo.countMarks()).toBe(2001);
  });

  it("a folder's next fold of a space reads no part and writes only the parts that changed", async () => {
    const world = newWorld();
    const store = await library(world);
    store.repo.saveMarks(Array.from({ length: 8000 }, (_, i) => mark("m" + i, "b" + (i % 200))));
    await store.flushNow();
    const memory = new FoldMemory();
    const fold = async () => compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY, memory);
    store.repo.addMark(mark("one"));
    await store.flushNow();
    expect(await fold()).toBe(true);
    const parts = (await storedValues(world)).filter((v) => isPart(v.key)).length;
    expect(parts).toBeGreaterThan(10);
    store.repo.addMark(mark("two"));
    await store.flushNow();
    const reads = watchPartReads();
    const seen = watchPuts();
    expect(await fold()).toBe(true);
    expect(reads.requests).toBe(0);
    expect(memory.read).toBe(0);
    expect(seen.parts).toBeGreaterThan(0);
    expect(seen.parts).toBeLessThanOrEqual(3);
    vi.restoreAllMocks();
    expect(await fold()).toBe(false); // nothing more to fold
    const next = await nextPage(world);
    expect(next.repo.listMarksAll().map((m) => m.id)).toEqual(expect.arrayContaining(["one", "two"]));
    expect(next.state.db!.exportImage()).toEqual(await world.images.read(KEY));
  }, 60_000); // 8,000 marks folded several times: seconds, and more on a busy machine

  it("a fold of the changed parts cut off mid-way loads the last complete save; the folder then reads the base again", async () => {
    const world = newWorld();
    const store = await library(world);
    const memory = new FoldMemory();
    const fold = async () => compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY, memory);
    store.repo.addMark(mark("one"));
    await store.flushNow();
    await fold();
    store.repo.saveMarks(store.repo.listMarksAll().map((m, i) => (i % 3 ? m : { ...m, note: "changed" })));
    await store.flushNow();
    const before = await storedValues(world);
    watchPuts((n, os) => {
      if (n === 2) os.transaction.abort();
    });
    await expect(fold()).rejects.toThrow();
    vi.restoreAllMocks();
    expect(await storedValues(world)).toEqual(before);
    const reads = watchPartReads();
    expect(await fold()).toBe(true);
    expect(reads.parts).toBeGreaterThan(4); // it read the base whole
    expect(memory.read).toBeGreaterThan(4 * BASE_PART_BYTES);
    vi.restoreAllMocks();
    const next = await nextPage(world);
    expect(next.repo.listMarksAll().filter((m) => m.note === "changed").length).toBeGreaterThan(600);
  });

  it("a new folder reads the base a batch of parts a request; the page reads it in one", async () => {
    const world = newWorld();
    const store = await library(world);
    store.repo.saveMarks(Array.from({ length: 8000 }, (_, i) => mark("m" + i, "b" + (i % 200))));
    await store.flushNow();
    expect(await compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY)).toBe(true);
    const parts = (await storedValues(world)).filter((v) => isPart(v.key)).length;
    expect(parts).toBeGreaterThan(PART_BATCH); // a full batch and a shorter one
    store.repo.addMark(mark("one"));
    await store.flushNow();
    const reads = watchPartReads();
    expect(await compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY, new FoldMemory())).toBe(true);
    expect(reads).toEqual({ requests: Math.ceil(parts / PART_BATCH), parts });
    vi.restoreAllMocks();
    const page = watchPartReads();
    const next = await nextPage(world);
    expect(page.requests).toBe(1);
    expect(next.repo.listMarksAll().map((m) => m.id)).toContain("one");
    expect(next.state.db!.exportImage()).toEqual(await world.images.read(KEY));
  }, 60_000); // 8,000 marks folded several times: seconds, and more on a busy machine

  it.each([false, true])("a base missing a part is not read as an image (paced: %s)", async (paced) => {
    const world = newWorld();
    const store = await library(world);
    store.repo.saveMarks(Array.from({ length: 8000 }, (_, i) => mark("m" + i, "b" + (i % 200))));
    await store.flushNow();
    expect(await compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY)).toBe(true);
    const images = new TestImages(world.images.factory, paced);
    expect(await images.read(KEY)).not.toBeNull();
    await images.run(KEY, [{ removeParts: { key: KEY, from: PART_BATCH + 1 } }, { put: [KEY, "base", PART_BATCH + 2], value: new Uint8Array(8) }]);
    expect(await images.read(KEY)).toBeNull();
    expect((await images.readSpace(KEY)).image).toBeNull();
  });

  it("a folder whose base another one replaced meanwhile reads the new base whole", async () => {
    const world = newWorld();
    const store = await library(world);
    const memory = new FoldMemory();
    const fold = async (kept?: FoldMemory) => compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY, kept);
    for (const [id, folder] of [["one", memory], ["two", undefined], ["three", memory]] as const) {
      store.repo.addMark(mark(id));
      await store.flushNow();
      const reads = watchPartReads();
      expect(await fold(folder)).toBe(true); // "two": the folder of another page life
      expect(reads.parts).toBeGreaterThan(0);
      vi.restoreAllMocks();
    }
    expect((await nextPage(world)).repo.listMarksAll().map((m) => m.id)).toEqual(expect.arrayContaining(["one", "two", "three"]));
  });

  it.each([
    ["a part changed", 3 * BASE_PART_BYTES + 5, 3 * BASE_PART_BYTES + 5, 1],
    ["shorter by a part", 3 * BASE_PART_BYTES + 5, 2 * BASE_PART_BYTES + 9, 2],
    ["longer by a part", 2 * BASE_PART_BYTES + 9, 3 * BASE_PART_BYTES + 5, 3],
  ])("a base written over another by its changed parts (%s) reads back as the new image", async (_, from, to, puts) => {
    const world = newWorld();
    const old = new Uint8Array(from).fill(7);
    const next = new Uint8Array(to).fill(7);
    next[BASE_PART_BYTES + 3] = 1;
    await world.images.run(KEY, baseOps(KEY, old, 0, true, "g1"));
    const ops = changedBaseOps(KEY, old, next, 1, "g2");
    expect(ops.filter((op) => "put" in op && isPart(op.put))).toHaveLength(puts);
    await world.images.run(KEY, [{ expectBase: { key: KEY, gen: "g1" } }, ...ops]);
    expect(await world.images.read(KEY)).toEqual(next);
    expect((await storedValues(world)).filter((v) => isPart(v.key))).toHaveLength(Math.ceil(to / BASE_PART_BYTES));
  });

  it("a smaller base leaves none of the larger one's parts behind", async () => {
    const world = newWorld();
    const big = new Uint8Array(3 * BASE_PART_BYTES + 5).fill(7);
    const small = Uint8Array.from([1, 2, 3]);
    await world.images.write(KEY, big);
    expect(await world.images.read(KEY)).toEqual(big);
    await world.images.write(KEY, small);
    expect(await world.images.read(KEY)).toEqual(small);
    expect((await storedValues(world)).filter((v) => isPart(v.key))).toHaveLength(1);
  });
});

describe("a folder's read of the change records", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    // records, text in each, most requests
    [40, 100, 4],
    [20, 40_000, 5],
    [12, 12_000, 2],
  ])("takes about as many bytes of records a request as of parts, more of them when small (%i records of %i bytes)", async (count, size, most) => {
    const world = newWorld();
    const images = new TestImages(world.images.factory, true);
    const records = Array.from({ length: count }, (_, i) => ({ seq: i + 1, prev: i, changes: [{ sql: "INSERT INTO t VALUES (?)", values: [["字".repeat(size / 3) + i]] }] }));
    await images.run(KEY, [{ removeBase: KEY }, ...records.flatMap((r) => [...recordOps(KEY, r)])]);
    const sizes: number[] = [];
    const getAll = IDBObjectStore.prototype.getAll;
    vi.spyOn(IDBObjectStore.prototype, "getAll").mockImplementation(function (this: IDBObjectStore, query?: IDBValidKey | IDBKeyRange | null, n?: number) {
      const req = getAll.call(this, query, n);
      req.addEventListener("success", () => sizes.push((req.result as Parameters<typeof recordBytes>[0][]).reduce((b, r) => b + recordBytes(r), 0)));
      return req;
    });
    const stored = await images.readSpace(KEY);
    expect(chainOf(stored)).toEqual(records);
    expect(sizes.length).toBeLessThanOrEqual(most);
    for (const bytes of sizes) expect(bytes).toBeLessThanOrEqual(RECORD_READ_BYTES);
  });

  it.each([false, true])("reads a stored value that is not a record with the others (paced: %s)", async (paced) => {
    const world = newWorld();
    const images = new TestImages(world.images.factory, paced);
    const records = Array.from({ length: 8 }, (_, i) => ({ seq: i + 1, prev: i, changes: [{ sql: `CREATE TABLE t${i} (x)` }] }));
    await images.run(KEY, [{ removeBase: KEY }, ...records.flatMap((r) => [...recordOps(KEY, r)]), { put: [KEY, 3], value: { seq: 3, prev: 2, changes: 5 } }]);
    const stored = await images.readSpace(KEY);
    expect(stored.records.map((r) => r.seq)).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
  });
});

describe("a large save in pieces", () => {
  afterEach(() => vi.restoreAllMocks());

  /** A library, then one save of 20,000 marks: a change record of a few MB. */
  async function bigSave(world: TestWorld, store?: Awaited<ReturnType<typeof library>>) {
    store ??= await library(world);
    store.repo.saveMarks(Array.from({ length: 20_000 }, (_, i) => mark("big" + i, "b" + (i % 200))));
    await store.flushNow();
    expect(store.state.db!.lastSave.kind).toBe("changes");
    expect(store.state.db!.lastSave.bytes).toBeGreaterThan(20 * BASE_PART_BYTES);
    return store;
  }

  it("stores a change record larger than a part in pieces of about a part, which read back as the one save", async () => {
    const world = newWorld();
    await bigSave(world);
    const values = await storedValues(world);
    const pieces = values.filter((v) => isPiece(v.key));
    expect(pieces.length).toBeGreaterThan(20);
    for (const p of pieces) expect(recordBytes({ seq: 0, prev: 0, changes: p.value as Change[] })).toBeLessThanOrEqual(RECORD_PIECE_BYTES + 16);
    for (const v of values) unwrapped(v.value);
    expect((await nextPage(world)).repo.countMarks()).toBe(20_000);
    // the worker's fold reads it piece by piece, and its new base drops the pieces
    expect(await compactSpace(new TestImages(world.images.factory, true), await loadNodeEngine(), KEY)).toBe(true);
    expect((await storedValues(world)).filter((v) => isPiece(v.key))).toEqual([]);
    expect((await nextPage(world)).repo.countMarks()).toBe(20_000);
  });

  it("a record that lost a piece is not applied: the save before it loads, never a part of it", async () => {
    const world = newWorld();
    await bigSave(world);
    const pieces = (await storedValues(world)).filter((v) => isPiece(v.key)).map((v) => v.key as [string, string, number, number]);
    const last = Math.max(...pieces.map((k) => k[2]));
    const lost = pieces.filter((k) => k[2] === last)[3]; // a piece of the large save's record
    const db = await new Promise<IDBDatabase>((ok) => {
      const r = world.images.factory.open("qm-main-sqlite");
      r.onsuccess = () => ok(r.result);
    });
    await new Promise<void>((ok) => {
      const tx = db.transaction("sqlite", "readwrite");
      tx.objectStore("sqlite").delete(lost);
      tx.oncomplete = () => ok();
    });
    db.close();
    const next = await nextPage(world);
    expect(next.repo.countMarks()).toBe(2000);
    expect(next.repo.listMarksAll().some((m) => m.id.startsWith("big"))).toBe(false);
    // the next save takes that record's place and drops the pieces it left
    next.repo.addMark(mark("after"));
    await next.flushNow();
    const left = (await storedValues(world)).filter((v) => isPiece(v.key) && (v.key as unknown[])[2] === last);
    expect(left).toEqual([]);
    expect((await nextPage(world)).repo.countMarks()).toBe(2001);
  });

  it("the page writes a large save's pieces one after another, and one cut off mid-way loads the save before it", async () => {
    const world = newWorld();
    const store = await library(world);
    const before = await storedValues(world);
    const seen = watchPuts((n, os) => {
      if (n === 10) os.transaction.abort(); // the page goes away, or the engine gives up, mid-write
    }, "piece");
    store.repo.saveMarks(Array.from({ length: 20_000 }, (_, i) => mark("big" + i, "b" + (i % 200))));
    await store.flushNow();
    expect(seen.parts).toBe(10);
    expect(seen.mostWaiting).toBe(1);
    vi.restoreAllMocks();
    expect(await storedValues(world)).toEqual(before);
    expect((await nextPage(world)).repo.countMarks()).toBe(2000);

    // the next save writes the lost record's changes again, with its own, one piece at a time
    const again = watchPuts(undefined, "piece");
    store.repo.addMark(mark("after"));
    await store.flushNow();
    expect(store.state.db!.lastSave.kind).toBe("changes");
    expect(again.parts).toBeGreaterThan(2);
    expect(again.mostWaiting).toBe(1);
    expect((await nextPage(world)).repo.countMarks()).toBe(20_001);
  });

  it("cuts a large save's record a piece at a time, as its writes are made, its own value last", async () => {
    const world = newWorld();
    const store = await library(world);
    let ops: WriteOps | null = null;
    const run = world.images.run.bind(world.images);
    vi.spyOn(world.images, "run").mockImplementation((key, writes) => ((ops = writes as WriteOps), run(key, writes)));
    const madeAt: number[] = [];
    watchPuts(() => madeAt.push(ops!.made), "piece");
    store.repo.saveMarks(Array.from({ length: 20_000 }, (_, i) => mark("big" + i, "b" + (i % 200))));
    await store.flushNow();
    expect(madeAt.length).toBeGreaterThan(20);
    // each piece is cut when its write is made: a few writes ahead at most (the table's delete, the first piece)
    madeAt.forEach((made, n) => expect(made).toBeLessThanOrEqual(n + 3));
    const last = ops!.all()[ops!.made - 1];
    expect(last).toMatchObject({ put: [KEY, expect.any(Number)], value: { pieces: madeAt.length + 1 } });
    expect((await nextPage(world)).repo.countMarks()).toBe(20_000);
  });

  it("a large save cut off at its record's own value, after all its pieces, loads the save before it", async () => {
    const world = newWorld();
    const store = await library(world);
    const before = await storedValues(world);
    const put = IDBObjectStore.prototype.put;
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, value: unknown, key?: IDBValidKey) {
      const req = put.call(this, value, key);
      if (typeof (value as { pieces?: unknown }).pieces === "number") this.transaction.abort();
      return req;
    });
    store.repo.saveMarks(Array.from({ length: 20_000 }, (_, i) => mark("big" + i, "b" + (i % 200))));
    await store.flushNow();
    vi.restoreAllMocks();
    expect(await storedValues(world)).toEqual(before);
    expect((await nextPage(world)).repo.countMarks()).toBe(2000);
    store.repo.addMark(mark("after"));
    await store.flushNow();
    expect((await nextPage(world)).repo.countMarks()).toBe(20_001);
  });

  it("a page hidden while its large save is under way issues that save again whole, and it loads complete", async () => {
    const world = newWorld();
    const store = await library(world);
    await store.state.db!.images.keepOpen();
    let hidden = false;
    watchPuts((n) => {
      if (n !== 3 || hidden) return;
      hidden = true;
      store.repo.setProgress({ bookId: "b1", page: 77, ratio: 0.7, updatedAt: 5 });
      saveOnHide(store.state); // the page goes while its paced write is a few pieces in
    }, "piece");
    store.repo.saveMarks(Array.from({ length: 20_000 }, (_, i) => mark("big" + i, "b" + (i % 200))));
    await store.flushNow();
    vi.restoreAllMocks();
    expect(hidden).toBe(true);
    const next = await nextPage(world);
    expect(next.repo.countMarks()).toBe(20_000);
    expect(next.repo.getProgress("b1")?.page).toBe(77);
  });
});
