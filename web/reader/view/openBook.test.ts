import { describe, expect, it, vi } from "vitest";
import type { BookDocument } from "../../formats";
import type { BookMeta } from "../../store/records";
import { MISSING_FILE, missingFileAt, openReaderBook, scanFlagKey, settleReaderBook, type OpenDeps } from "./openBook";
import { reimportBookFile } from "./reimport";

const book = (over: Partial<BookMeta> = {}): BookMeta => ({
  id: "bk1",
  title: "书名",
  author: "",
  format: "txt",
  size: 10,
  pageCount: 0,
  cover: null,
  addedAt: 1,
  lastReadAt: null,
  sourceRef: "bk1",
  ...over,
});

function fakeDoc(over: Partial<BookDocument> = {}): BookDocument & { destroyed: number } {
  const d = {
    pageCount: 0,
    meta: { title: "", author: "", publisher: "", isbn: "", description: "" },
    toc: [],
    destroyed: 0,
    render: vi.fn(),
    pageOfMark: () => 0,
    search: async () => [],
    destroy() {
      d.destroyed++;
    },
    ...over,
  };
  return d as unknown as BookDocument & { destroyed: number };
}

function deps(rows: BookMeta[], over: Partial<OpenDeps> = {}) {
  const store = new Map<string, string>();
  const calls: string[] = [];
  const d: OpenDeps = {
    read: async (ref) => {
      calls.push("read:" + ref);
      return new Blob(["x"]);
    },
    openDocument: async () => fakeDoc(),
    isDesktop: () => false,
    isFilesystemPath: (r) => r.includes("/"),
    logRenderFailure: (f, p, m) => calls.push(`log:${f}:${p}:${m}`),
    storage: { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => void store.set(k, v) },
    listBooks: () => rows,
    saveBooks: (list) => {
      calls.push("save");
      rows.splice(0, rows.length, ...list);
    },
    ...over,
  };
  return { d, calls, store };
}

describe("opening a book", () => {
  it("reads a blob: reference by id and stores the id as the row's reference", async () => {
    const rows = [book({ sourceRef: "blob:http://x/1" })];
    const { d, calls } = deps(rows);
    const out = await openReaderBook(rows[0], d, () => true);
    expect(out.kind).toBe("ready");
    expect(calls[0]).toBe("read:bk1");
    expect(rows[0].sourceRef).toBe("bk1");
  });

  it("reads an OCR'd copy but keeps the book's own reference in the row", async () => {
    const rows = [book({ format: "pdf", sourceRef: "/books/a.pdf" })];
    const { d, calls } = deps(rows);
    await openReaderBook({ ...rows[0], sourceRef: "/ocr/a.ocr.pdf", originRef: "/books/a.pdf" }, d, () => true);
    expect(calls[0]).toBe("read:/ocr/a.ocr.pdf");
    expect(rows[0].sourceRef).toBe("/books/a.pdf");
  });

  it("passes the path as the base path on the desktop only", async () => {
    const seen: (string | undefined)[] = [];
    const openDocument = async (_f: string, _b: Blob, _e: string | undefined, base: string | undefined) => {
      seen.push(base);
      return fakeDoc();
    };
    const rows = [book({ sourceRef: "/books/a.html", format: "html" })];
    await openReaderBook(rows[0], deps(rows, { openDocument, isDesktop: () => true }).d, () => true);
    await openReaderBook(rows[0], deps(rows, { openDocument, isDesktop: () => false }).d, () => true);
    expect(seen).toEqual(["/books/a.html", undefined]);
  });

  it("shows the fixed text when the file is missing, and a loader's message unchanged (logged, cut to 80)", async () => {
    const rows = [book()];
    const missing = await openReaderBook(rows[0], deps(rows, { read: () => Promise.reject(new Error("gone")) }).d, () => true);
    expect(missing).toEqual({ kind: "error", message: MISSING_FILE });
    const long = "无法解析".repeat(30);
    const { d, calls } = deps(rows, { openDocument: () => Promise.reject(new Error(long)) });
    const failed = await openReaderBook(rows[0], d, () => true);
    expect(failed).toEqual({ kind: "error", message: long });
    expect(calls).toContain(`log:txt:0:${long.slice(0, 80)}`);
  });

  it("names the path of a desktop book whose file is missing, instead of the browser's storage", async () => {
    const rows = [book({ sourceRef: "/home/u/书库/长夜.txt" })];
    const gone = { read: () => Promise.reject(new Error("gone")), isDesktop: () => true, isFilesystemPath: (r: string) => r.startsWith("/") };
    const out = await openReaderBook(rows[0], deps(rows, gone).d, () => true);
    expect(out).toEqual({ kind: "error", message: missingFileAt("/home/u/书库/长夜.txt") });
    expect(missingFileAt("/x.txt")).toContain("/x.txt");
    expect(missingFileAt("/x.txt")).not.toContain("浏览器");
  });

  it("destroys a document that arrives after a newer opening started, and shows nothing", async () => {
    const doc = fakeDoc();
    let current = true;
    let release!: () => void;
    const gate = new Promise<void>((ok) => (release = ok));
    const rows = [book()];
    const { d } = deps(rows, {
      openDocument: async () => {
        await gate;
        return doc;
      },
    });
    const run = openReaderBook(rows[0], d, () => current);
    await new Promise((ok) => setTimeout(ok, 0)); // the loader is now running
    current = false;
    release();
    expect(await run).toEqual({ kind: "stale" });
    expect(doc.destroyed).toBe(1);
  });

  it("fills the row: title for an empty document title, never a known page count replaced by 0", async () => {
    const rows = [book({ pageCount: 412 })];
    const doc = fakeDoc();
    const out = await openReaderBook(rows[0], deps(rows, { openDocument: async () => doc }).d, () => true);
    expect(out.kind).toBe("ready");
    expect(doc.meta.title).toBe("书名");
    expect(rows[0].pageCount).toBe(412);
    const pdf = fakeDoc({ pageCount: 30 });
    (pdf.meta as { author: string }).author = "作者";
    await openReaderBook(rows[0], deps(rows, { openDocument: async () => pdf }).d, () => true);
    expect(rows[0]).toMatchObject({ pageCount: 30, author: "作者" });
  });

  it("fills a copy of the row: the record the reader holds keeps its fields, so its opening key stays", async () => {
    const rows = [book()];
    const held = rows[0];
    const doc = fakeDoc({ pageCount: 9 });
    (doc.meta as { title: string }).title = "书中的书名";
    await openReaderBook(held, deps(rows, { openDocument: async () => doc }).d, () => true);
    expect(rows[0]).toMatchObject({ title: "书中的书名", pageCount: 9 });
    expect(held).toMatchObject({ title: "书名", pageCount: 0 });
    const { d } = deps(rows);
    await reimportBookFile(rows[0], new File(["hello"], "a.txt"), { ...d, put: async () => undefined });
    expect(rows[0].size).toBe(5);
    expect(held.size).toBe(10);
  });

  it("keeps a stored scan flag, and stores one for a document that says it is scanned", async () => {
    const rows = [book({ format: "pdf" })];
    const { d, store } = deps(rows, { openDocument: async () => fakeDoc({ isScanned: true }) });
    expect(await openReaderBook(rows[0], d, () => true)).toMatchObject({ scanned: true });
    expect(store.get(scanFlagKey("bk1"))).toBe("1");
    store.set(scanFlagKey("bk1"), "0");
    expect(await openReaderBook(rows[0], d, () => true)).toMatchObject({ scanned: false });
  });

  it("brings the scan flag and the row up to date when a document's details arrive after opening", async () => {
    const rows = [book({ format: "pdf", pageCount: 3 })];
    let settle = () => {};
    const doc = fakeDoc({ pageCount: 3, settled: new Promise<void>((r) => (settle = r)) });
    const { d, store } = deps(rows, { openDocument: async () => doc });
    expect(await openReaderBook(rows[0], d, () => true)).toMatchObject({ scanned: false });
    expect(store.get(scanFlagKey("bk1"))).toBeUndefined();
    const settled = settleReaderBook(rows[0], doc, d, () => true);
    Object.assign(doc, { isScanned: true });
    (doc.meta as { author: string }).author = "晚到的作者";
    settle();
    expect(await settled).toBe(true);
    expect(store.get(scanFlagKey("bk1"))).toBe("1");
    expect(rows[0]).toMatchObject({ title: "书名", author: "晚到的作者" });
    // a document without late details, or an opening overtaken meanwhile, changes nothing
    expect(await settleReaderBook(rows[0], fakeDoc(), d, () => true)).toBeNull();
    expect(await settleReaderBook(rows[0], doc, d, () => false)).toBeNull();
  });
});

describe("re-import from the error screen", () => {
  it("stores a file that opens, under the book's reference, and updates the row", async () => {
    const rows = [book({ sourceRef: "/books/a.txt" })];
    const put = vi.fn(async () => undefined);
    const { d } = deps(rows);
    const out = await reimportBookFile(rows[0], new File(["hello"], "a.txt"), { ...d, put });
    expect(out).toEqual({ ok: true });
    expect(put).toHaveBeenCalledWith("/books/a.txt", expect.any(File));
    expect(rows[0].size).toBe(5);
  });

  it("refuses a file that does not open and keeps the stored copy", async () => {
    const rows = [book()];
    const put = vi.fn(async () => undefined);
    const { d } = deps(rows, { openDocument: () => Promise.reject(new Error("不是有效的文件")) });
    const out = await reimportBookFile(rows[0], new File(["?"], "x.txt"), { ...d, put });
    expect(out).toEqual({ ok: false, message: "不是有效的文件" });
    expect(put).not.toHaveBeenCalled();
  });
});
