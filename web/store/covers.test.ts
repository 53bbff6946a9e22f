import { describe, expect, it, vi } from "vitest";
import { compactSpace } from "./compact";
import { COVER_REF_PREFIX, coverRef } from "./coverStore";
import type { BookMeta } from "./records";
import { booksCodec } from "./rows";
import { loadNodeEngine, newStore, newWorld, openImage, TestCovers, TestImages, type TestWorld } from "./testkit";

const KEY = "main-db:__local__";
/** A cover of `n` bytes of image data, different for every seed. */
const cover = (seed: number, n = 3000) => "data:image/jpeg;base64," + btoa(String.fromCharCode(...Array.from({ length: n }, (_, i) => (i * seed + seed) & 255)));
const book = (id: string, c: string | null = null): BookMeta => ({ id, title: "书 " + id, author: "", format: "epub", size: 1, pageCount: 0, cover: c, addedAt: 1, lastReadAt: null, sourceRef: id });

/** A new page life over the same stored data. */
async function nextPage(world: TestWorld) {
  const store = newStore({ ...world, images: new TestImages(world.images.factory), covers: new TestCovers(world.images.factory) });
  await store.initRepository(null);
  return store;
}

/** What the stored image's books rows hold in `cover`, by id. */
async function storedColumn(world: TestWorld, space: string | null = null): Promise<Record<string, string | null>> {
  const db = await openImage(world, space);
  try {
    return Object.fromEntries(db.select<{ id: string; cover: string | null }>("SELECT id, cover FROM books").map((r) => [r.id, r.cover]));
  } finally {
    db.close();
  }
}

/** A store whose second save (a book with a cover added) was aborted after its cover was stored. */
async function secondSaveAborted() {
  const world = newWorld();
  const store = newStore(world);
  await store.initRepository(null);
  store.repo.saveBooks([book("a", cover(1))]);
  await store.flushNow();
  store.repo.saveBooks([book("a", cover(1)), book("b", cover(2))]);
  world.images.abortNext = true;
  await store.flushNow();
  return { world, store };
}

const coversOf = (store: { repo: { listBooks(): BookMeta[] } }) => Object.fromEntries(store.repo.listBooks().map((b) => [b.id, b.cover]));

describe("covers live beside the database image", () => {
  it("a saved cover is a record of the cover store, its row holds the reference, and a reload shows the same cover", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    store.repo.saveBooks([book("a", cover(1)), book("b")]);
    await store.flushNow();
    const image = store.state.db!.exportImage().byteLength;
    expect(await storedColumn(world)).toEqual({ a: coverRef(cover(1)), b: null });
    expect([...(await world.covers.readSpace(KEY)).entries()]).toEqual([["a", { ref: coverRef(cover(1)), url: cover(1) }]]);

    // a change of cover replaces the record; a position save writes no cover again
    store.repo.upsertBook(book("b", cover(2)));
    await store.flushNow();
    store.repo.setProgress({ bookId: "a", page: 3, ratio: 0.1, updatedAt: 1 });
    await store.flushNow();
    expect(store.state.db!.lastSave.bytes).toBeLessThan(1024);

    const next = await nextPage(world);
    expect(coversOf(next)).toEqual({ a: cover(1), b: cover(2) });
    expect(store.state.db!.exportImage().byteLength).toBeLessThan(image + 4096);
  });

  it("removing a book or its cover removes the record once the save has landed; records no row refers to go at opening", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    store.repo.saveBooks([book("a", cover(1)), book("b", cover(2)), book("c", cover(3))]);
    await store.flushNow();
    store.repo.removeBook("a");
    store.repo.saveBooks(store.repo.listBooks().map((b) => (b.id === "b" ? { ...b, cover: null } : b)));
    await store.flushNow();
    expect([...(await world.covers.readSpace(KEY)).keys()]).toEqual(["c"]);

    await world.covers.put(KEY, new Map([["gone", { ref: coverRef(cover(9)), url: cover(9) }]]));
    const next = await nextPage(world);
    expect(coversOf(next)).toEqual({ b: null, c: cover(3) });
    expect([...(await world.covers.readSpace(KEY)).keys()]).toEqual(["c"]);
  });

  it("moves the covers out of an image that holds them inside its rows, and the fold shrinks that image", async () => {
    const world = newWorld();
    // an image saved by an earlier version: the data URLs are in the rows and there is no cover store
    const old = newStore(world);
    await old.initRepository(null);
    old.state.db!.exec("DELETE FROM books");
    const books = Array.from({ length: 40 }, (_, i) => book("b" + i, cover(i + 1, 20_000)));
    for (const b of books) old.state.db!.exec("INSERT INTO books (id, title, author, format, size, page_count, cover, added_at, source_ref) VALUES (?, ?, '', 'epub', 1, 0, ?, 1, ?)", [b.id, b.title, b.cover, b.id]);
    await world.images.write(KEY, old.state.db!.exportImage());
    const before = (await world.images.read(KEY))!.byteLength;

    const store = await nextPage(world);
    expect(coversOf(store)).toEqual(Object.fromEntries(books.map((b) => [b.id, b.cover])));
    await store.flushNow(); // the opening asked for it: the covers move out
    const rows = await storedColumn(world);
    expect(Object.values(rows).every((c) => c?.startsWith(COVER_REF_PREFIX))).toBe(true);
    expect((await world.covers.readSpace(KEY)).size).toBe(40);
    expect(await compactSpace(world.images, await loadNodeEngine(), KEY)).toBe(true);
    expect((await world.images.read(KEY))!.byteLength).toBeLessThan(before / 10);
    expect(coversOf(await nextPage(world))).toEqual(Object.fromEntries(books.map((b) => [b.id, b.cover])));
  });

  it("a cover write that fails keeps the cover in its row; the next page life moves it out", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    world.covers.failWrites = true;
    store.repo.saveBooks([book("a", cover(1))]);
    await store.flushNow();
    store.repo.setProgress({ bookId: "a", page: 1, ratio: 0, updatedAt: 1 });
    await store.flushNow(); // no second try in this page life
    expect(await storedColumn(world)).toEqual({ a: cover(1) });
    world.covers.failWrites = false;

    const next = await nextPage(world);
    expect(coversOf(next)).toEqual({ a: cover(1) });
    await next.flushNow();
    expect(await storedColumn(world)).toEqual({ a: coverRef(cover(1)) });
    expect(coversOf(await nextPage(world))).toEqual({ a: cover(1) });
  });

  it("a save that does not land after its covers were stored: a reload loads the previous rows with their covers", async () => {
    const { world } = await secondSaveAborted();
    const next = await nextPage(world);
    expect(coversOf(next)).toEqual({ a: cover(1) });
    expect([...(await world.covers.readSpace(KEY)).keys()]).toEqual(["a"]); // the record no saved row names is gone
  });

  it("a save that does not land: the page that keeps running saves its books with their covers next time", async () => {
    const { world, store } = await secondSaveAborted();
    store.repo.setProgress({ bookId: "a", page: 1, ratio: 0, updatedAt: 1 });
    await store.flushNow();
    expect(store.state.db!.lastSave.kind).toBe("changes"); // the lost save's statements, written again
    expect(coversOf(await nextPage(world))).toEqual({ a: cover(1), b: cover(2) });
  });

  it("a cover store that cannot be read shows no cover but keeps the reference for a later page life", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    store.repo.saveBooks([book("a", cover(1)), book("b", cover(2))]);
    await store.flushNow();

    const broken = new TestCovers(world.images.factory);
    broken.readSpace = () => Promise.reject(new Error("unreadable"));
    const blind = newStore({ ...world, images: new TestImages(world.images.factory), covers: broken });
    await blind.initRepository(null);
    expect(coversOf(blind)).toEqual({ a: null, b: null });
    blind.repo.upsertBook({ ...blind.repo.listBooks().find((b) => b.id === "a")!, title: "改名" });
    blind.repo.upsertBook({ ...blind.repo.listBooks().find((b) => b.id === "b")!, cover: cover(3) });
    await blind.flushNow();

    const next = await nextPage(world);
    expect(coversOf(next)).toEqual({ a: cover(1), b: cover(3) });
    expect(next.repo.listBooks().find((b) => b.id === "a")?.title).toBe("改名");
  });

  it("adopting the local data into an account copies the covers into the account's space", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    store.repo.saveBooks([book("a", cover(1))]);
    await store.flushNow();
    expect(await store.adoptLocalData("acc-1")).toBe(true);
    expect(coversOf(store)).toEqual({ a: cover(1) });
    const next = newStore({ ...world, images: new TestImages(world.images.factory), covers: new TestCovers(world.images.factory) });
    await next.initRepository("acc-1");
    expect(coversOf(next)).toEqual({ a: cover(1) });
    expect(await storedColumn(world, "acc-1")).toEqual({ a: coverRef(cover(1)) });
  });
});

describe("the books rows a flush writes", () => {
  it("converts only new books; a list changed in place and saved again, and a cover stored since, are written", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    store.repo.saveBooks(Array.from({ length: 50 }, (_, i) => book("b" + i, i % 2 ? cover(i + 1) : null)));
    await store.flushNow();
    const writes = vi.spyOn(booksCodec, "write");
    store.repo.upsertBook(book("new", cover(99)));
    await store.flushNow();
    expect(writes.mock.calls.map((c) => c[0].id)).toEqual(["new"]); // an import converts its own row only
    writes.mockRestore();
    const list = store.repo.listBooks();
    list.find((b) => b.id === "b3")!.title = "改过的书名"; // a caller's record changed in place
    store.repo.saveBooks(list);
    await store.flushNow();
    world.covers.failWrites = true;
    store.repo.upsertBook(book("later", cover(77))); // its cover stays in the row while it cannot be stored
    await store.flushNow();
    expect((await storedColumn(world)).later).toBe(cover(77));
    world.covers.failWrites = false;
    store.repo.upsertBook({ ...store.repo.listBooks().find((b) => b.id === "b5")!, title: "再改" });
    await store.flushNow();
    const next = await nextPage(world);
    expect(next.repo.listBooks().find((b) => b.id === "b3")!.title).toBe("改过的书名");
    expect(next.repo.listBooks().find((b) => b.id === "later")!.cover).toBe(cover(77));
    const column = await storedColumn(world);
    expect(column.new).toBe(coverRef(cover(99)));
    expect(column.b1).toBe(coverRef(cover(2)));
  });
});
