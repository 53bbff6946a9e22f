import "fake-indexeddb/auto";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deleteBookFile, getBookFile, putBookFile, warmBookFiles } from "./bookFiles";
import type { RangedBytes } from "../../formats";
import { DesktopFileStore, WebFileStore, type Invoke } from "./fileStore";

const text = (b: Blob) => b.text();

afterEach(async () => {
  for (const k of ["bk1", "bk2", "/home/u/gone.pdf"]) await deleteBookFile(k);
});

describe("book-file module and the browser store", () => {
  it("round-trips, replaces and deletes", async () => {
    await putBookFile("bk1", new Blob(["first"]));
    await putBookFile("bk1", new Blob(["second"]));
    expect(await text((await getBookFile("bk1"))!)).toBe("second");
    await deleteBookFile("bk1");
    expect(await getBookFile("bk1")).toBeNull();
  });

  it("keeps one connection open, which gives way when the database is deleted", async () => {
    const opens = vi.spyOn(indexedDB, "open");
    warmBookFiles();
    await putBookFile("bk1", new Blob(["kept"]));
    expect(await text((await getBookFile("bk1"))!)).toBe("kept");
    const before = opens.mock.calls.length;
    expect(before).toBeLessThanOrEqual(1); // the earlier test's connection, or the one warmed here
    await getBookFile("bk1");
    expect(opens.mock.calls.length).toBe(before);
    // a deletion is not blocked by the open connection, and the next call opens a fresh database
    await new Promise<void>((resolve, reject) => {
      const req = indexedDB.deleteDatabase("quillmar");
      req.onsuccess = () => resolve();
      req.onerror = () => reject(req.error);
      req.onblocked = () => reject(new Error("blocked"));
    });
    expect(await getBookFile("bk1")).toBeNull();
    await putBookFile("bk1", new Blob(["again"]));
    expect(await text((await getBookFile("bk1"))!)).toBe("again");
    opens.mockRestore();
  });

  it("reads what it stores and fails on a missing key", async () => {
    const store = new WebFileStore();
    await store.put("bk2", new Blob([Uint8Array.from([1, 2, 3])]));
    expect(new Uint8Array(await (await store.read("bk2")).arrayBuffer())).toEqual(Uint8Array.from([1, 2, 3]));
    await store.remove("bk2", "bk2");
    await expect(store.read("bk2")).rejects.toThrow("Book file not found in idb: bk2");
  });
});

function fakeHost(replies: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: [string, Record<string, unknown>][] = [];
  const invoke: Invoke = async (cmd, args = {}) => {
    calls.push([cmd, args]);
    const reply = replies[cmd];
    if (!reply) throw `Command ${cmd} not found`;
    return reply(args);
  };
  return { invoke, calls };
}

describe("desktop store", () => {
  it.each([
    ["an ArrayBuffer", () => Uint8Array.from([104, 105]).buffer],
    ["a Uint8Array view", () => new Uint8Array(Uint8Array.from([0, 104, 105]).buffer, 1, 2)],
    ["a list of byte values", () => [104, 105]],
  ])("reads a path through the host, reply as %s", async (_, reply) => {
    const host = fakeHost({ read_book_bytes: reply });
    const blob = await new DesktopFileStore(host.invoke).read("/home/u/a.txt");
    expect(await text(blob)).toBe("hi");
    expect(host.calls).toEqual([["read_book_bytes", { path: "/home/u/a.txt" }]]);
  });

  it("hands the reader the host's ArrayBuffer itself, never a copy, and IndexedDB books as their Blob", async () => {
    const buffer = Uint8Array.from([104, 105]).buffer;
    const store = new DesktopFileStore(fakeHost({ read_book_bytes: () => buffer }).invoke);
    expect(await store.readBook("/home/u/a.txt")).toBe(buffer);
    await putBookFile("bk1", new Blob(["bytes"]));
    const stored = await store.readBook("bk1");
    expect(stored).toBeInstanceOf(Blob);
    expect(await text(stored as Blob)).toBe("bytes");
  });

  it("reads a file on disk in stretches when asked for its head: the head at once, the rest as asked", async () => {
    const bytes = Uint8Array.from("0123456789", (c) => c.charCodeAt(0));
    const slice = (a: Record<string, unknown>) => {
      const offset = a.offset as number;
      return bytes.slice(offset, a.length === undefined ? undefined : offset + (a.length as number)).buffer;
    };
    const host = fakeHost({ read_book_bytes: slice });
    const file = await new DesktopFileStore(host.invoke).readBook("/home/u/a.txt", 4);
    const read = async (offset: number, length?: number) =>
      new TextDecoder().decode(await (file as RangedBytes).read(offset, length));
    expect(host.calls).toEqual([["read_book_bytes", { path: "/home/u/a.txt", offset: 0, length: 4 }]]);
    expect([await read(0, 4), await read(1, 2)]).toEqual(["0123", "12"]);
    expect(host.calls).toHaveLength(1);
    expect([await read(4), await read(8, 5)]).toEqual(["456789", "89"]);
    expect(host.calls.slice(1)).toEqual([
      ["read_book_bytes", { path: "/home/u/a.txt", offset: 4 }],
      ["read_book_bytes", { path: "/home/u/a.txt", offset: 8, length: 5 }],
    ]);

    // a file shorter than the head is all in: nothing more is asked for
    const small = fakeHost({ read_book_bytes: () => bytes.slice(0, 3).buffer });
    const whole = (await new DesktopFileStore(small.invoke).readBook("/home/u/b.txt", 4)) as RangedBytes;
    expect([...(await whole.read(0, 4))]).toEqual([48, 49, 50]);
    expect([...(await whole.read(4))]).toEqual([]);
    expect(small.calls).toHaveLength(1);
  });

  it("opens a vanished file's IndexedDB copy when its head cannot be read", async () => {
    const failure = { code: 10001, message: "path not found: /home/u/gone.pdf" };
    const store = new DesktopFileStore(fakeHost({ read_book_bytes: () => Promise.reject(failure) }).invoke);
    expect(await store.readBook("/home/u/gone.pdf", 4).catch((e) => e)).toBe(failure);
    await putBookFile("/home/u/gone.pdf", new Blob(["copy"]));
    expect(await text((await store.readBook("/home/u/gone.pdf", 4)) as Blob)).toBe("copy");
  });

  it("falls back to the IndexedDB copy when the host read fails, else rejects with the host's error", async () => {
    const failure = { code: 10001, message: "path not found: /home/u/gone.pdf" };
    const host = fakeHost({
      read_book_bytes: () => {
        throw failure;
      },
    });
    const store = new DesktopFileStore(host.invoke);
    const err = await store.read("/home/u/gone.pdf").catch((e) => e);
    expect(err).toBe(failure);
    await putBookFile("/home/u/gone.pdf", new Blob(["copy"]));
    expect(await text(await store.read("/home/u/gone.pdf"))).toBe("copy");
  });

  it("reads a book id from IndexedDB without asking the host", async () => {
    const host = fakeHost({});
    await putBookFile("bk1", new Blob(["bytes"]));
    expect(await text(await new DesktopFileStore(host.invoke).read("bk1"))).toBe("bytes");
    expect(host.calls).toEqual([]);
  });

  it("remove drops the host link even when that fails, then the IndexedDB entry", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const host = fakeHost({
      delete_book_link: () => {
        throw { code: 10020, message: "db" };
      },
    });
    await putBookFile("bk1", new Blob(["x"]));
    await new DesktopFileStore(host.invoke).remove("bk1", "bk1");
    expect(host.calls).toEqual([["delete_book_link", { bookId: "bk1" }]]);
    expect(warn.mock.calls[0][0]).toBe("[fileStore] delete_book_link failed:");
    expect(await getBookFile("bk1")).toBeNull();
    warn.mockRestore();
  });

  it("ingestPath gives the same id for the same fingerprint and builds the record", async () => {
    const host = fakeHost({
      book_metadata: () => ({ size: 1234, sha256: "ab".repeat(32) }),
      import_book_from_path: () => null,
    });
    const store = new DesktopFileStore(host.invoke, () => 1_700_000_000_000);
    const a = await store.ingestPath("C:\\书\\三体.v2.epub", "epub");
    const b = await store.ingestPath("C:\\书\\三体.v2.epub", "epub");
    expect(b.id).toBe(a.id);
    expect(a).toEqual({
      id: a.id,
      title: "三体.v2",
      author: "",
      format: "epub",
      size: 1234,
      pageCount: 0,
      cover: null,
      addedAt: 1_700_000_000_000,
      lastReadAt: 1_700_000_000_000,
      sourceRef: "C:\\书\\三体.v2.epub",
    });
    expect(host.calls[1]).toEqual(["import_book_from_path", { id: a.id, path: "C:\\书\\三体.v2.epub" }]);
  });

  it("ingestPath fails with the host's error record and imports nothing", async () => {
    const failure = { code: 10001, message: "path not found: /x" };
    const host = fakeHost({
      book_metadata: () => {
        throw failure;
      },
    });
    await expect(new DesktopFileStore(host.invoke).ingestPath("/x", "pdf")).rejects.toBe(failure);
    expect(host.calls.map((c) => c[0])).toEqual(["book_metadata"]);
  });
});
