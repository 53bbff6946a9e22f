import { describe, expect, it } from "vitest";
import type { BookMeta } from "../types";
import { FakeRepo } from "../testkit";
import { COVER_FILL_MAX_BYTES, TRIED_KEY, extractEmbeddedCover, fillMissingCovers, readTried, type FillCoverDeps } from "./fillCovers";
import { setBookCover } from "./setBookCover";

const book = (id: string, extra: Partial<BookMeta> = {}): BookMeta => ({
  id, title: "书" + id, author: "", format: "epub", size: 1000, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id, ...extra,
});
const COVER = (s: string) => `data:image/jpeg;base64,${s}`;

class Storage {
  map = new Map<string, string>();
  getItem = (k: string) => this.map.get(k) ?? null;
  setItem = (k: string, v: string) => void this.map.set(k, v);
}

function setup(books: BookMeta[], opts: { net?: boolean; embedded?: Record<string, string>; online?: Record<string, string>; unreadable?: string[] } = {}) {
  const repo = new FakeRepo();
  repo.books = books.map((b) => ({ ...b }));
  const storage = new Storage();
  const log: string[] = [];
  let net = opts.net ?? false;
  const deps: FillCoverDeps = {
    repo,
    storage: () => storage,
    isNetCoverEnabled: () => net,
    readFile: async (ref) => {
      log.push("read:" + ref);
      if (opts.unreadable?.includes(ref)) throw { code: 10001, message: "path not found: " + ref };
      return new Blob(["x"]);
    },
    hasEmbeddedCover: (format) => format !== "txt",
    extractEmbeddedCover: async (b) => (log.push("embedded:" + b.id), opts.embedded?.[b.id] ?? ""),
    lookupNetCover: async (title) => (log.push("net:" + title), opts.online?.[title] ?? ""),
  };
  const fill = () => fillMissingCovers(deps, repo.listBooks());
  return { repo, storage, log, fill, setNet: (on: boolean) => (net = on), tried: () => [...readTried(deps)] };
}

describe("filling missing covers", () => {
  it("tries a book's own cover once with the switch off, and the network once after it is switched on", async () => {
    const s = setup([book("a"), book("b", { cover: COVER("has") }), book("c")], { embedded: { c: COVER("c") } });
    expect(await s.fill()).toBe(1);
    expect(s.log).toEqual(["read:a", "embedded:a", "read:c", "embedded:c"]);
    expect(s.repo.books.find((b) => b.id === "c")?.cover).toBe(COVER("c"));
    expect(s.tried()).toEqual(["a", "c"]);

    s.log.length = 0;
    expect(await s.fill()).toBe(0);
    expect(s.log).toEqual([]);

    s.setNet(true);
    expect(await s.fill()).toBe(0);
    expect(s.log).toEqual(["net:书a"]);
    expect(await s.fill()).toBe(0);
    expect(s.log).toEqual(["net:书a"]);
    expect(s.tried()).toEqual(["a", "c", "a:net"]);
  });

  it("with the switch on asks the network only when the file has no cover, and counts what it set", async () => {
    const s = setup([book("a"), book("b", { format: "txt" })], { net: true, embedded: { a: COVER("a") }, online: { 书b: COVER("b") } });
    expect(await s.fill()).toBe(2);
    // a text book has no cover of its own: its file is not read
    expect(s.log).toEqual(["read:a", "embedded:a", "net:书b"]);
    expect(s.tried()).toEqual(["a", "b", "b:net"]);
  });

  it("takes eight books per call, in the order given", async () => {
    const books = Array.from({ length: 10 }, (_, i) => book("k" + i, { lastReadAt: 100 - i }));
    const s = setup(books);
    await s.fill();
    expect(s.tried()).toEqual(["k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"]);
    await s.fill();
    expect(s.tried()).toHaveLength(10);
  });

  it("never scans a book above 80 MiB, and with the switch on picks it again each call", async () => {
    const s = setup([book("big", { size: COVER_FILL_MAX_BYTES + 1 })], { net: true });
    expect(await s.fill()).toBe(0);
    expect(await s.fill()).toBe(0);
    expect(s.log).toEqual([]);
    expect(s.tried()).toEqual(["big"]);
  });

  it("marks an unreadable file tried and leaves its network lookup to the next call", async () => {
    const s = setup([book("gone", { sourceRef: "/books/gone.epub" })], { net: true, online: { 书gone: COVER("g") }, unreadable: ["/books/gone.epub"] });
    expect(await s.fill()).toBe(0);
    expect(s.log).toEqual(["read:/books/gone.epub"]);
    expect(await s.fill()).toBe(1);
    expect(s.log).toEqual(["read:/books/gone.epub", "net:书gone"]);
  });

  it("reads a book kept by id when its reference is a blob address or empty", async () => {
    const s = setup([book("x", { sourceRef: "blob:http://h/1" }), book("y", { sourceRef: "" })]);
    await s.fill();
    expect(s.log.filter((l) => l.startsWith("read:"))).toEqual(["read:x", "read:y"]);
  });

  it("keeps the latest 400 entries, reads a broken list as empty, and leaves the list alone with nothing to do", async () => {
    const s = setup(Array.from({ length: 8 }, (_, i) => book("new" + i)));
    s.storage.setItem(TRIED_KEY, JSON.stringify([...Array.from({ length: 450 }, (_, i) => "old" + i), 7, null]));
    await s.fill();
    const tried = s.tried();
    expect(tried).toHaveLength(400);
    expect(tried.slice(-8)).toEqual(Array.from({ length: 8 }, (_, i) => "new" + i));
    expect(tried[0]).toBe("old58");

    const none = setup([book("a", { cover: COVER("a") })]);
    none.storage.setItem(TRIED_KEY, "not json");
    expect(none.tried()).toEqual([]);
    expect(await none.fill()).toBe(0);
    expect(none.storage.getItem(TRIED_KEY)).toBe("not json");
  });
});

describe("a book's own cover and setting it", () => {
  const make = async () => COVER("made");
  it.each([
    ["keeps a cover the book has", book("a", { cover: COVER("old") }), 10, COVER("old")],
    ["scans a PDF up to 80 MiB", book("p", { format: "pdf" }), COVER_FILL_MAX_BYTES, COVER("made")],
    ["leaves a larger PDF alone", book("p", { format: "pdf" }), COVER_FILL_MAX_BYTES + 1, ""],
  ])("%s", async (_what, b, size, want) => {
    expect(await extractEmbeddedCover(make, b, { size } as Blob)).toBe(want);
  });

  it("answers empty when the maker fails", async () => {
    expect(await extractEmbeddedCover(async () => { throw new Error("bad zip"); }, book("e"), new Blob(["x"]))).toBe("");
  });

  it("sets a changed cover without touching the sync stamps", () => {
    const repo = new FakeRepo();
    repo.books = [{ ...book("a"), updatedAt: 5, syncVersion: 3 }];
    expect(setBookCover(repo, "a", "")).toBe(false);
    expect(setBookCover(repo, "missing", COVER("x"))).toBe(false);
    expect(setBookCover(repo, "a", COVER("x"))).toBe(true);
    expect(setBookCover(repo, "a", COVER("x"))).toBe(false);
    expect(repo.books[0]).toMatchObject({ cover: COVER("x"), updatedAt: 5, syncVersion: 3 });
  });
});
