import { describe, expect, it, vi } from "vitest";
import { namedFile, pdfBytes } from "../testkit";
import type { BookMeta } from "../types";
import {
  cardPercent,
  checkBookHealth,
  checkShelfHealth,
  filterBooks,
  formatBookSize,
  recentBooks,
  recentTooltip,
  removeShelfBook,
  tilePercent,
  type HealthDeps,
} from "./shelfLogic";

const book = (over: Partial<BookMeta>): BookMeta => ({
  id: "bk1", title: "t", author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: "", ...over,
});

describe("shelf filter", () => {
  const books = [book({ id: "a", title: "Alpha" }), book({ id: "b", title: "书", author: "xabcx" })];
  it.each([
    ["", ["a", "b"]],
    ["   ", ["a", "b"]],
    ["ABC", ["b"]],
    [" alp ", ["a"]],
    ["书", ["b"]],
    ["zzz", []],
  ])("%j shows %j", (q, ids) => {
    expect(filterBooks(books, q).map((b) => b.id)).toEqual(ids);
  });
});

describe("card texts", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "2 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 300000, "5.3 MB"],
  ])("formatBookSize(%i) → %s", (n, text) => {
    expect(formatBookSize(n)).toBe(text);
  });

  it("percent on a card needs a page count; on a tile it is page over count, capped", () => {
    const rec = { bookId: "x", page: 150, ratio: 0.456 };
    expect(cardPercent({ pageCount: 100 }, rec)).toBe(46);
    expect(cardPercent({ pageCount: 0 }, rec)).toBe(0);
    expect(cardPercent({ pageCount: 100 }, undefined)).toBe(0);
    expect(tilePercent({ pageCount: 100 }, rec)).toBe(100);
    expect(tilePercent({ pageCount: 300 }, rec)).toBe(50);
    expect(tilePercent({ pageCount: 0 }, rec)).toBe(0);
  });

  it("recent books are read ones, newest first, at most the limit", () => {
    const list = Array.from({ length: 12 }, (_, i) => book({ id: "r" + i, lastReadAt: i }));
    expect(recentBooks(list).map((b) => b.id)).toEqual(["r11", "r10", "r9", "r8", "r7", "r6", "r5", "r4"]);
    expect(recentBooks([book({ lastReadAt: 0 }), book({ lastReadAt: null })])).toEqual([]);
    expect(recentTooltip({ title: "T", author: "" })).toBe("T");
    expect(recentTooltip({ title: "T", author: "A" })).toBe("T · A");
  });
});

describe("book health", () => {
  function deps(files: Record<string, Blob>, paths: Record<string, boolean> = {}): HealthDeps & { reads: string[] } {
    const reads: string[] = [];
    return {
      reads,
      isFilesystemPath: (r) => r.includes("/") || r.includes("\\"),
      bookMetadata: (p) => (paths[p] ? Promise.resolve({ size: 1 }) : Promise.reject({ code: 10001, message: "path not found: " + p })),
      read: async (r) => {
        reads.push(r);
        if (!files[r]) throw new Error("Book file not found in idb: " + r);
        return files[r];
      },
    };
  }

  it.each([
    ["stored book missing", book({ id: "bk1", sourceRef: "bk1" }), {}, "文件丢失"],
    ["EPUB holding PDF bytes", book({ format: "epub", sourceRef: "bk1" }), { bk1: namedFile("a", "%PDF-1.4") }, "不是 EPUB"],
    ["PDF with its header at byte 500", book({ format: "pdf", sourceRef: "bk1" }), { bk1: namedFile("a", pdfBytes(500)) }, null],
    ["PDF without a header", book({ format: "pdf", sourceRef: "bk1" }), { bk1: namedFile("a", "PK\u0003\u0004") }, "不是 PDF"],
    ["EPUB zip", book({ format: "epub", sourceRef: "bk1" }), { bk1: namedFile("a", "PK\u0003\u0004") }, null],
    ["TXT present", book({ format: "txt", sourceRef: "" }), { bk1: namedFile("a", "hi") }, null],
    ["blob: reference falls back to the id", book({ sourceRef: "blob:http://x/1" }), { bk1: namedFile("a", "hi") }, null],
  ] as const)("%s → %s", async (_l, b, files, problem) => {
    expect(await checkBookHealth(b, deps(files as Record<string, Blob>))).toBe(problem);
  });

  it("path books ask the host and never read a header", async () => {
    const d = deps({}, { "/b/ok.pdf": true });
    expect(await checkBookHealth(book({ format: "pdf", sourceRef: "/b/ok.pdf" }), d)).toBeNull();
    expect(await checkBookHealth(book({ format: "pdf", sourceRef: "/b/gone.pdf" }), d)).toBe("文件丢失");
    expect(d.reads).toEqual([]);
  });

  it("reads only the first KiB of a stored book", async () => {
    const slice = vi.fn((a?: number, b?: number) => new Blob([pdfBytes()]).slice(a, b));
    const huge = { size: 500 * 1048576, slice, arrayBuffer: () => Promise.reject(new Error("read whole")) } as unknown as Blob;
    expect(await checkBookHealth(book({ format: "pdf", sourceRef: "bk1" }), deps({ bk1: huge }))).toBeNull();
    expect(slice).toHaveBeenCalledWith(0, 1024);
  });

  it("a newer run supersedes an older one", async () => {
    let generation = 1;
    const d = deps({ a: namedFile("a", "x") });
    const older = checkShelfHealth([book({ id: "a", sourceRef: "a" }), book({ id: "b", sourceRef: "b" })], d, () => generation === 1);
    generation = 2;
    expect(await older).toBeNull();
    const newer = await checkShelfHealth([book({ id: "a", sourceRef: "a" }), book({ id: "b", sourceRef: "b" })], d, () => generation === 2);
    expect([...newer!]).toEqual([["b", "文件丢失"]]);
  });
});

describe("removing a book", () => {
  it("queues sync deletions, drops the row, starts the file removal without waiting, then refreshes", () => {
    const calls: string[] = [];
    let removal!: () => void;
    removeShelfBook(book({ id: "bk9", sourceRef: "/home/u/a.pdf" }), {
      queueBookDeletes: (b) => calls.push("queue:" + b.id),
      removeBook: (id) => calls.push("row:" + id),
      removeFile: (ref, id) => {
        calls.push(`file:${ref}:${id}`);
        return new Promise<void>((r) => (removal = r));
      },
      onBooks: () => calls.push("onBooks"),
    });
    expect(calls).toEqual(["queue:bk9", "row:bk9", "file:/home/u/a.pdf:bk9", "onBooks"]);
    removal();
  });
});
