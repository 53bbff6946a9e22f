import { beforeEach, describe, expect, it } from "vitest";
import { strToU8, zipSync } from "fflate";
import { readDirectory } from "../../formats/zip";
import type { Bookmark, BookMeta, Mark, ProgressRecord } from "../../store/records";
import { newStore, newWorld, type TestWorld } from "../../store/testkit";
import { makeBookId } from "../../store/files/bookId";
import { formatSize } from "../maintenance/storage";
import { createBookPackages, PACKAGE_CONFIRM_BYTES, type BookPackage } from "./bookPackage";
import { MSG_MANIFEST_UNREADABLE, MSG_MARKS_NOT_LIST, MSG_NO_BOOK_ID, MSG_NO_DATA, MSG_NO_FILE_NAME, MSG_NO_TITLE, MSG_NOT_OUR_PACKAGE } from "./manifest";
import { cleanPackageName, packageBookFileName, packageFileName, pageCountFromName } from "./names";

const T = 1_700_000_000_000;
const BOOK_TEXT = "第一章 春\n\n春天来了。\n".repeat(40);

const book = (id: string, extra: Partial<BookMeta> = {}): BookMeta => ({
  id, title: "春之书", author: "某人", format: "txt", size: strToU8(BOOK_TEXT).length, pageCount: 7, cover: null, addedAt: T, lastReadAt: T + 5, sourceRef: id, ...extra,
});
const mark = (id: string, bookId: string, createdAt: number, extra: Partial<Mark> = {}): Mark => ({
  id, bookId, blockIdx: 2, start: 0, end: 3, text: "春天来", color: "yellow", note: "", createdAt, ...extra,
});
const bookmark = (id: string, bookId: string, page: number): Bookmark => ({ id, bookId, page, label: `第 ${page + 1} 页`, createdAt: T + page });

/** A library on a real store (sql.js) with an in-memory file store. */
async function profile(opts: { failRead?: unknown; failPut?: boolean; world?: TestWorld } = {}) {
  const store = newStore(opts.world ?? newWorld(), { now: () => T + 100 });
  await store.initRepository(null);
  const files = new Map<string, Blob>();
  const packages = createBookPackages({
    repo: store.repo,
    readFile: async (ref) => {
      if (opts.failRead) throw opts.failRead;
      const blob = files.get(ref);
      if (!blob) throw new Error("no file " + ref);
      return blob;
    },
    putBookFile: async (id, blob) => {
      if (opts.failPut) throw new Error("QuotaExceededError");
      files.set(id, blob);
    },
    makeBookId,
    formatSize,
    now: () => T + 200,
  });
  return { repo: store.repo, store, files, ...packages };
}

/** Library A: the book with its file, progress, two bookmarks and three marks, and another book's mark. */
async function libraryA(opts: { failRead?: unknown } = {}) {
  const a = await profile(opts);
  a.repo.saveBooks([book("bkA"), book("other", { title: "别的书" })]);
  a.files.set("bkA", new Blob([strToU8(BOOK_TEXT)]));
  a.repo.setProgress({ bookId: "bkA", page: 3, ratio: 0.4, updatedAt: T, anchorBlockIdx: 6, anchorOffset: 2 });
  a.repo.setBookmarks([bookmark("bm1", "bkA", 0), bookmark("bmX", "other", 1), bookmark("bm2", "bkA", 3)]);
  a.repo.addMark(mark("m2", "bkA", T + 2, { note: "笔记", chapter: "第一章" }));
  a.repo.addMark(mark("m1", "bkA", T + 1, { color: "green" }));
  a.repo.addMark(mark("mOther", "other", T + 3));
  return a;
}

/** The records without what the repository stamps anew. */
const plain = <R extends { bookId: string; updatedAt?: number; syncVersion?: number; createdAt?: number }>(list: readonly R[], keepCreated = true) =>
  list.map(({ bookId: _b, updatedAt: _u, syncVersion: _v, createdAt, ...r }) => (keepCreated ? { ...r, createdAt } : r));

function zip(entries: Record<string, Uint8Array | string>): Uint8Array {
  return zipSync(Object.fromEntries(Object.entries(entries).map(([k, v]) => [k, typeof v === "string" ? strToU8(v) : v])));
}

const manifest = (over: Record<string, unknown> = {}) => ({
  app: "Quillmar", format: 1, exportedAt: T, appVersion: "0.1.0",
  book: { id: "bkP", title: "包里的书", author: "", format: "txt", size: 10 },
  hasBookFile: false, bookFileName: "", data: { progress: [], bookmarks: [], marks: [] }, ...over,
});

describe("single-book package round trip", () => {
  it("carries the book file, progress, bookmarks and marks into an empty library", async () => {
    const a = await libraryA();
    const status: string[] = [];
    const out = await a.exportBookPackage("bkA", {}, (s) => status.push(s));
    expect(status).toEqual(["正在读取《春之书》的书籍文件…", "正在打包…"]);
    expect(out.fileName).toBe("春之书.quillmar.zip");
    expect(out.includedBookFile).toBe(true);
    expect(out.degradedReason).toBeUndefined();

    // entries in order, both deflated; the manifest's keys in order, indented by two spaces
    const entries: { name: string; compression: number }[] = [];
    readDirectory(out.bytes, (e) => entries.push(e));
    expect(entries.map((e) => [e.name, e.compression])).toEqual([["book_file/春之书.txt", 8], ["manifest.json", 8]]);
    expect(Object.keys(out.manifest)).toEqual(["app", "format", "exportedAt", "appVersion", "book", "hasBookFile", "bookFileName", "data"]);
    expect(out.manifest).toMatchObject({ app: "Quillmar", format: 1, exportedAt: T + 200, appVersion: "0.1.0", hasBookFile: true, bookFileName: "book_file/春之书.txt" });
    expect(out.manifest.data.marks.map((m) => m.id)).toEqual(["m1", "m2"]);

    const b = await profile();
    const pkg = b.readBookPackage(out.bytes)!;
    expect(pkg.entryName).toBe("book_file/春之书.txt");
    const id = await b.importBookPackage(pkg);
    expect(id).toBe("bk_" + makeBookId("春之书.txt", strToU8(BOOK_TEXT).length, 0));
    const [imported] = b.repo.listBooks();
    expect(imported).toMatchObject({ id, title: "春之书", author: "某人", format: "txt", size: strToU8(BOOK_TEXT).length, sourceRef: id, cover: null, lastReadAt: null });
    expect(new TextDecoder().decode(await b.files.get(id)!.arrayBuffer())).toBe(BOOK_TEXT);
    expect(b.repo.getProgress(id)).toMatchObject({ page: 3, ratio: 0.4, anchorBlockIdx: 6, anchorOffset: 2 });
    expect(plain(b.repo.listMarks(id))).toEqual(plain(a.repo.listMarks("bkA")));
    expect(plain(b.repo.listBookmarks(id))).toEqual(plain(a.repo.listBookmarks("bkA")));

    // the same package again: the same book, no second copy of any record
    expect(await b.importBookPackage(b.readBookPackage(out.bytes)!)).toBe(id);
    expect(b.repo.listBooks()).toHaveLength(1);
    expect(b.repo.listMarksAll().map((m) => m.id)).toEqual(["m1", "m2"]);
    expect(b.repo.listBookmarksAll().map((m) => m.id)).toEqual(["bm1", "bm2"]);
  });

  it("without the book file attaches the annotations to the book of the same id, keeping its file, cover and times", async () => {
    const a = await libraryA();
    const out = await a.exportBookPackage("bkA", { includeBookFile: false });
    expect(out.includedBookFile).toBe(false);
    expect(out.manifest).toMatchObject({ hasBookFile: false, bookFileName: "" });

    const b = await profile();
    const stored = book("bkA", { sourceRef: "/home/me/春之书.txt", cover: "data:image/jpeg;base64,AAAA", pageCount: 12, addedAt: 5, lastReadAt: 9, format: "md" });
    b.repo.saveBooks([stored]);
    b.repo.addMark(mark("mine", "bkA", T));
    const pkg = b.readBookPackage(out.bytes)!;
    expect(pkg).toMatchObject({ entryName: null, bytes: null });
    expect(await b.importBookPackage(pkg)).toBe("bkA");
    expect(b.repo.listBooks()).toHaveLength(1);
    expect(b.repo.listBooks()[0]).toMatchObject({ sourceRef: "/home/me/春之书.txt", cover: stored.cover, pageCount: 12, addedAt: 5, lastReadAt: 9, format: "md" });
    expect(b.repo.listMarks("bkA").map((m) => m.id)).toEqual(["mine", "m1", "m2"]);

    // into an empty library the book comes without a file link
    const c = await profile();
    await c.importBookPackage(c.readBookPackage(out.bytes)!);
    expect(c.repo.listBooks()[0]).toMatchObject({ id: "bkA", sourceRef: "", size: a.repo.listBooks()[0].size, pageCount: 0 });
  });

  it("a package imported over a stored book keeps the book's cover, also after a reload", async () => {
    const a = await libraryA();
    const out = await a.exportBookPackage("bkA", { includeBookFile: false });
    const world = newWorld();
    const b = await profile({ world });
    const cover = "data:image/jpeg;base64," + btoa("cover-bytes".repeat(300));
    b.repo.saveBooks([book("bkA", { cover })]);
    await b.store.saveEverythingNow();
    expect(await b.importBookPackage(b.readBookPackage(out.bytes)!)).toBe("bkA");
    await b.store.saveEverythingNow();
    const again = await profile({ world });
    expect(again.repo.listBooks()).toMatchObject([{ id: "bkA", cover }]);
    expect(again.repo.listMarks("bkA").map((m) => m.id)).toEqual(["m1", "m2"]);
  });

  it("imported into the library that still holds the book, adds a second book and leaves the first one's records alone", async () => {
    const a = await libraryA();
    const before = { marks: a.repo.listMarksAll(), bookmarks: a.repo.listBookmarksAll() };
    const out = await a.exportBookPackage("bkA");
    const id = await a.importBookPackage(a.readBookPackage(out.bytes)!);
    expect(id).not.toBe("bkA");
    expect(a.repo.listBooks().map((b) => b.id).sort()).toEqual([id, "bkA", "other"].sort());
    // the first book's records are untouched; the copies carry ids of their own
    expect(a.repo.listMarks("bkA")).toEqual(before.marks.filter((m) => m.bookId === "bkA"));
    expect(a.repo.listBookmarks("bkA")).toEqual(before.bookmarks.filter((m) => m.bookId === "bkA"));
    expect(a.repo.listMarks(id).map((m) => m.id)).toEqual([`m1~${id}`, `m2~${id}`]);
    expect(a.repo.listBookmarks(id).map((m) => m.id)).toEqual([`bm1~${id}`, `bm2~${id}`]);
    const ids = a.repo.listMarksAll().map((m) => m.id);
    expect(new Set(ids).size).toBe(ids.length);
    // again: the re-keyed records are found, not copied once more
    await a.importBookPackage(a.readBookPackage(out.bytes)!);
    expect(a.repo.listMarksAll()).toHaveLength(5);
    expect(a.repo.listBookmarksAll()).toHaveLength(5);
  });

  it("keeps a mark edited here after the export rather than the package's older copy", async () => {
    const a = await libraryA();
    const out = await a.exportBookPackage("bkA", { includeBookFile: false });
    a.repo.updateMark("m1", { note: "后来写的" }, T + 10_000);
    await a.importBookPackage(a.readBookPackage(out.bytes)!);
    expect(a.repo.getMark("m1")?.note).toBe("后来写的");
    expect(a.repo.listMarksAll()).toHaveLength(3);
  });

  it("exports without the file when it cannot be read, saying why in the host's words", async () => {
    const a = await libraryA({ failRead: { code: 10001, message: "path not found: /gone/春之书.txt" } });
    const out = await a.exportBookPackage("bkA");
    expect(out.includedBookFile).toBe(false);
    expect(out.degradedReason).toBe("未能读取书籍文件本体（可能已被移动或删除），本次仅导出标注与进度：path not found: /gone/春之书.txt");
    const names: string[] = [];
    readDirectory(out.bytes, (e) => names.push(e.name));
    expect(names).toEqual(["manifest.json"]);
    await expect(a.exportBookPackage("nope")).rejects.toThrow("书籍不存在");
  });

  it("writes nothing when the book file cannot be stored", async () => {
    const a = await libraryA();
    const out = await a.exportBookPackage("bkA");
    const b = await profile({ failPut: true });
    await expect(b.importBookPackage(b.readBookPackage(out.bytes)!)).rejects.toThrow("QuotaExceededError");
    expect([b.repo.listBooks(), b.repo.listMarksAll(), b.repo.listProgress()]).toEqual([[], [], []]);
  });
});

describe("reading a package", () => {
  let lib: Awaited<ReturnType<typeof profile>>;
  beforeEach(async () => {
    lib = await profile();
  });
  const json = (v: unknown) => zip({ "manifest.json": JSON.stringify(v) });

  it.each([
    ["no ZIP at all", strToU8("GIF89a, not an archive")],
    ["a ZIP without a manifest", zip({ "OEBPS/content.opf": "<package/>" })],
    ["a manifest only in a folder", zip({ "x/manifest.json": JSON.stringify(manifest()) })],
  ])("answers null for %s", (_what, bytes) => {
    expect(lib.readBookPackage(bytes)).toBeNull();
  });

  it.each([
    ["bad JSON", zip({ "manifest.json": "{app: Quillmar" }), MSG_MANIFEST_UNREADABLE],
    ["a manifest that is no UTF-8", zip({ "manifest.json": Uint8Array.from([0x7b, 0xff, 0x7d]) }), MSG_MANIFEST_UNREADABLE],
    ["another app", json(manifest({ app: "Other" })), MSG_NOT_OUR_PACKAGE],
    ["a format that is no number", json(manifest({ format: "1" })), MSG_NOT_OUR_PACKAGE],
    ["no book object", json(manifest({ book: [] })), MSG_NOT_OUR_PACKAGE],
    ["a JSON array", json([1]), MSG_NOT_OUR_PACKAGE],
    ["no data", json(manifest({ data: undefined })), MSG_NO_DATA],
    ["marks that are no list", json(manifest({ data: { marks: {} } })), MSG_MARKS_NOT_LIST],
    ["an empty book id", json(manifest({ book: { id: "", title: "t" } })), MSG_NO_BOOK_ID],
    ["a title that is no text", json(manifest({ book: { id: "x", title: 5 } })), MSG_NO_TITLE],
    ["a book file flagged without its name", json(manifest({ hasBookFile: true, bookFileName: null })), MSG_NO_FILE_NAME],
  ])("refuses %s with its message", (_what, bytes, message) => {
    expect(() => lib.readBookPackage(bytes)).toThrow(message);
  });

  it("accepts a newer format number", () => {
    expect(lib.readBookPackage(json(manifest({ format: 2 })))?.manifest.format).toBe(2);
  });

  it("imports the annotations only when the book file is flagged but missing", async () => {
    const pkg = lib.readBookPackage(json(manifest({ hasBookFile: true, bookFileName: "book_file/x.txt", data: { marks: [mark("m1", "bkP", T)] } })))!;
    expect(pkg.entryName).toBeNull();
    expect(await lib.importBookPackage(pkg)).toBe("bkP");
    expect(lib.repo.listBooks()[0]).toMatchObject({ id: "bkP", sourceRef: "" });
    expect(lib.repo.listMarks("bkP")).toHaveLength(1);
  });

  it("drops records that do not fit and reads lists that are no arrays as empty", async () => {
    const good = mark("ok", "elsewhere", T);
    const data = {
      progress: { page: 3 },
      bookmarks: [bookmark("b1", "bkP", 1), { id: "b2", page: "3" }, null, "x"],
      marks: [good, { ...good, id: "noBlock", blockIdx: undefined }, { ...good, id: "badStart", start: "0" }, { ...good, id: "" }, 7, { ...good, id: "extra", html: "<img>" }],
    };
    const pkg = lib.readBookPackage(json(manifest({ data })))!;
    expect(pkg.manifest.data.progress).toEqual([]);
    expect(pkg.manifest.data.bookmarks.map((b) => b.id)).toEqual(["b1"]);
    expect(pkg.manifest.data.marks.map((m) => m.id)).toEqual(["ok", "extra"]);
    expect(pkg.manifest.data.marks[1]).not.toHaveProperty("html");
    await lib.importBookPackage(pkg);
    expect(lib.repo.listMarksAll().map((m) => [m.id, m.bookId])).toEqual([["ok", "bkP"], ["extra", "bkP"]]);
  });

  it("takes the first book_file entry whatever the manifest says, and its name's page count", async () => {
    const pdf = strToU8("%PDF-1.7\n" + "x".repeat(100));
    const pkg = lib.readBookPackage(
      zip({ "book_file/": new Uint8Array(0), "book_file/Essays 300p.pdf": pdf, "book_file/b.txt": "b", "manifest.json": JSON.stringify(manifest({ book: { id: "x", title: "Essays", format: "" } })) }),
    )!;
    expect(pkg.entryName).toBe("book_file/Essays 300p.pdf");
    const id = await lib.importBookPackage(pkg);
    expect(lib.repo.listBooks()[0]).toMatchObject({ id, format: "pdf", pageCount: 300, size: pdf.length });
  });

  it.each([
    ["a format this library does not know, by the file name", "exe", "book_file/a.epub", "epub"],
    ["a format this library does not know, by the first bytes", "exe", "book_file/a.bin", "pdf"],
    ["no format and no file", "", null, "txt"],
  ])("checks the book's format: %s", async (_what, stated, entry, want) => {
    const entries: Record<string, Uint8Array | string> = { "manifest.json": JSON.stringify(manifest({ book: { id: "x", title: "t", format: stated } })) };
    if (entry) entries[entry] = "%PDF-1.4 and more";
    await lib.importBookPackage(lib.readBookPackage(zip(entries))!);
    expect(lib.repo.listBooks()[0].format).toBe(want);
  });

  it("refuses archives whose entries claim too much before inflating them", () => {
    const claim = (entry: string, size: number) => {
      const bytes = zipSync({ "book_file/a.txt": [strToU8("tiny"), { level: 0 }], "manifest.json": [strToU8(JSON.stringify(manifest())), { level: 0 }] });
      const view = new DataView(bytes.buffer);
      let at = -1;
      readDirectory(bytes, () => undefined);
      for (let i = 0; i + 4 <= bytes.length; i++) {
        if (view.getUint32(i, true) === 0x02014b50 && new TextDecoder().decode(bytes.subarray(i + 46, i + 46 + view.getUint16(i + 28, true))) === entry) at = i;
      }
      view.setUint32(at + 24, size, true);
      return bytes;
    };
    expect(() => lib.readBookPackage(claim("book_file/a.txt", 2 ** 31))).toThrow("压缩包展开后超过");
    expect(() => lib.readBookPackage(claim("book_file/a.txt", 300 * 1024 * 1024))).toThrow("导出包里的书籍文件超过 200 MB");
    expect(() => lib.readBookPackage(claim("manifest.json", 100 * 1024 * 1024))).toThrow("manifest.json 过大");
  });
});

describe("package names and the size check", () => {
  it.each([
    [{ title: "My Novel", format: "epub", sourceRef: "D:\\Books\\My Novel.epub" }, "My Novel.epub"],
    [{ title: "a/b: c", format: "txt", sourceRef: "bk1" }, "a_b_ c.txt"],
    [{ title: "漫画", format: "comic", sourceRef: "blob:http://x/1.cbz" }, "漫画.comic"],
    [{ title: "", format: "pdf", sourceRef: "" }, "book.pdf"],
    [{ title: "t", format: "pdf", sourceRef: "/home/me/noext" }, "t.pdf"],
  ] as const)("the book file of %j is %j", (b, name) => {
    expect(cleanPackageName(packageBookFileName(b as Pick<BookMeta, "title" | "format" | "sourceRef">))).toBe(name);
  });

  it.each([
    ["a/b: c", "b_ c.quillmar.zip"],
    ["", "book.bin.quillmar.zip"],
    ["  \u0001<x>?  ", "__x__.quillmar.zip"],
  ])("the package of the title %j is %j", (title, name) => {
    expect(packageFileName(title)).toBe(name);
  });

  it.each([
    ["Essays 300p.pdf", 300],
    ["讲义 12 Pages.epub", 12],
    ["Vol 3.pdf", 0],
    ["123456p.pdf", 0],
  ])("page count of %j is %d", (name, n) => {
    expect(pageCountFromName(name)).toBe(n);
  });

  it("asks above 100 MiB, not at it", async () => {
    const lib = await profile();
    lib.repo.saveBooks([book("at", { size: PACKAGE_CONFIRM_BYTES }), book("over", { size: PACKAGE_CONFIRM_BYTES + 1 })]);
    expect(lib.packageSizeCheck("at")).toEqual({ needConfirm: false, sizeText: formatSize(PACKAGE_CONFIRM_BYTES) });
    expect(lib.packageSizeCheck("over").needConfirm).toBe(true);
    expect(lib.packageSizeCheck("missing")).toEqual({ needConfirm: false, sizeText: formatSize(0) });
  });
});

export type { BookPackage, ProgressRecord };
