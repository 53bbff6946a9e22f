import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeLibrary, namedFile, pdfBytes, sizedBlob } from "../testkit";
import type { BookMeta } from "../types";
import { bookIdOf, classifyImportError } from "./classify";
import { formatFromName } from "./formats";
import { importErrorMessage } from "./messages";
import { createImportPipeline, keepUserChoices } from "./pipeline";
import { batchProgress, type ImportProgress } from "./progress";

const MiB = 1024 * 1024;
const DRM = "这个电子书带 DRM 保护（Kindle 商店购买的文件常有）。Quillmar 不解密受保护的文件，请改用无 DRM 的版本。";
const COMPRESSION = "这个文件用了暂不支持的压缩方式（compression=3）。请用 Calibre 转一版再试。";
const HUFF = "这个文件用了 HUFF/CDIC 压缩（常见于较大的旧书）。请用 Calibre 转一版 MOBI/AZW3 再导入。";

beforeEach(() => {
  vi.restoreAllMocks();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

async function failureOf(work: Promise<unknown>): Promise<unknown> {
  try {
    await work;
  } catch (err) {
    return err;
  }
  throw new Error("expected the import to fail");
}

describe("format and progress helpers", () => {
  it.each([
    ["Book.MARKDOWN", "md"],
    ["comic.cbr", "comic"],
    ["pdf", "pdf"],
    ["a.b.HTMLZ", "html"],
    ["x.azw3", "mobi"],
    ["x.doc", null],
    ["README", null],
    ["x.zip", null],
    ["x.constructor", null],
  ])("formatFromName(%j) → %j", (name, format) => {
    expect(formatFromName(name)).toBe(format);
  });

  it("batchProgress counts done books, with the single-file text for one", () => {
    expect(batchProgress(0, 3)).toEqual({ stage: "reading", ratio: 0, text: "正在导入 0/3 本…" });
    expect(batchProgress(1, 1)).toEqual({ stage: "reading", ratio: 1, text: "正在读取文件…" });
    expect(batchProgress(0, 0).ratio).toBe(1);
  });
});

describe("import failures sorted from the texts the import really throws", () => {
  const quota = () => Object.assign(new DOMException("The quota has been exceeded.", "QuotaExceededError"));
  const cases: [string, () => Promise<unknown>, string][] = [
    ["not a PDF", () => lib().importBookFile("a.pdf", namedFile("a.pdf", "{\"x\":1}")), "corrupt"],
    ["ZIP-less comic", () => lib().importBookFile("a.cbz", namedFile("a.cbz", "GIF89a..")), "corrupt"],
    ["empty PDF", () => lib().importBookFile("a.pdf", namedFile("a.pdf", "")), "unknown"],
    ["RAR comic", () => lib().importBookFile("a.cbr", namedFile("a.cbr", new Uint8Array([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0, 0]))), "unknown"],
    ["MOBI with DRM", () => lib({ mobi: DRM }).importBookFile("a.azw3", namedFile("a.azw3", "BOOKMOBI")), "drm"],
    ["MOBI compression 3", () => lib({ mobi: COMPRESSION }).importBookFile("a.mobi", namedFile("a.mobi", "BOOKMOBI")), "unsupported"],
    ["MOBI HUFF/CDIC", () => lib({ mobi: HUFF }).importBookFile("a.mobi", namedFile("a.mobi", "BOOKMOBI")), "unknown"],
    ["unknown extension", () => lib().importBookFile("a.doc", namedFile("a.doc", "x")), "unsupported"],
    ["storage quota", () => lib({ put: quota }).importBookFile("a.txt", namedFile("a.txt", "hello")), "quota"],
    ["allocation failure", () => lib({ put: () => new RangeError("Array buffer allocation failed") }).importBookFile("a.txt", namedFile("a.txt", "x")), "out-of-memory"],
  ];

  function lib(opt: { mobi?: string; put?: () => unknown } = {}) {
    const f = fakeLibrary({
      probes: opt.mobi ? { probeMobiForImport: () => ({ ok: false, reason: opt.mobi!, title: "", author: "", pageCount: 0, kf8: false }) } : {},
    });
    if (opt.put) f.deps.putBookFile = async () => Promise.reject(opt.put!());
    return createImportPipeline(f.deps);
  }

  it.each(cases)("%s → %s", async (_label, run, cls) => {
    expect(classifyImportError(await failureOf(run()), 1000)).toBe(cls);
  });

  it.each([
    ["boom", 250 * MiB, "out-of-memory"],
    ["boom", 2 * MiB, "unknown"],
    ["boom", 200 * MiB, "unknown"],
    ["Maximum call stack size exceeded", 0, "out-of-memory"],
    ["Storage limit exceeded", 0, "quota"],
    ["文件格式不正确", 0, "corrupt"],
  ])("a thrown %j on %i bytes → %s", (value, size, cls) => {
    expect(classifyImportError(value, size)).toBe(cls);
  });

  it("words each class's message with the name and size", () => {
    expect(importErrorMessage("quota", "书", "1 MB")).toBe(
      "存储空间不足，无法写入《书》。\n请在书架「存储空间」里清理无效数据，或删除一些书后重试。",
    );
    expect(importErrorMessage("out-of-memory", "大书", "250 MB").split("\n")[0]).toBe(
      "《大书》体积250 MB，超出了当前设备一次能处理的范围（内存不足）。",
    );
    expect(importErrorMessage("unknown", "x", "")).toBe("导入《x》失败。若反复出现，请把该文件另存一份后重试。");
  });
});

describe("importBookFile", () => {
  it("accepts %PDF- starting at byte 1000 and refuses it at 1020 naming the header and size", async () => {
    const f = fakeLibrary();
    const { importBookFile } = createImportPipeline(f.deps);
    await expect(importBookFile("ok.pdf", namedFile("ok.pdf", pdfBytes(1000)))).resolves.toMatchObject({ format: "pdf" });
    const bad = pdfBytes(1020); // 1036 bytes: the refusal writes MiB from 1 KiB up
    bad[0] = 0x7b;
    const err = (await failureOf(importBookFile("bad.pdf", namedFile("bad.pdf", bad)))) as Error;
    expect(err.message).toBe("这个文件不是有效的 PDF（识别为：JSON / 文本内容，共 0.0 MB）。请确认文件没有损坏，或换一个正确的 PDF。");
    const big = (await failureOf(importBookFile("big.pdf", sizedBlob(new Uint8Array([1, 2, 3]), 2048 + 3 * MiB)))) as Error;
    expect(big.message).toContain("识别为：文件头 01 02 03，共 3.0 MB）");
    expect(f.repo.books.map((b) => b.title)).toEqual(["ok"]);
  });

  it("writes the row before the bytes, reports each step with ratio −1 and returns the first record", async () => {
    const f = fakeLibrary({ now: 5000 });
    const order: string[] = [];
    const put = f.deps.putBookFile;
    f.deps.putBookFile = async (id, b) => {
      order.push("put:" + (f.repo.books.some((x) => x.id === id) ? "row-present" : "row-missing"));
      return put(id, b);
    };
    f.deps.probes.probePdfForImport = async () => ({ title: "真题", author: "某人", pageCount: 12, cover: "data:c" });
    const seen: ImportProgress[] = [];
    const book = await createImportPipeline(f.deps).importBookFile("x.pdf", namedFile("x.pdf", pdfBytes()), null, (p) => seen.push(p));
    expect(order).toEqual(["put:row-present"]);
    expect(seen.map((p) => p.stage)).toEqual(["reading", "probing", "writing", "extracting", "done"]);
    expect(seen.every((p) => p.ratio === -1)).toBe(true);
    expect(book).toMatchObject({ title: "x", author: "", pageCount: 0, cover: null, sourceRef: book.id, addedAt: 5000, lastReadAt: 5000 });
    expect(f.repo.books[0]).toMatchObject({ title: "真题", author: "某人", pageCount: 12, cover: "data:c" });
    expect(f.files.get(book.id)).toBeDefined();
  });

  it("takes no probing step for formats without a check, and honours a given format", async () => {
    const f = fakeLibrary();
    const seen: string[] = [];
    const book = await createImportPipeline(f.deps).importBookFile("download", namedFile("download", "text"), "txt", (p) => seen.push(p.stage));
    expect(book.format).toBe("txt");
    expect(seen).toEqual(["reading", "writing", "extracting", "done"]);
  });

  it("makes a new book for every import of the same file", async () => {
    const f = fakeLibrary();
    const { importBookFile } = createImportPipeline(f.deps);
    const a = await importBookFile("a.txt", namedFile("a.txt", "x"));
    const b = await importBookFile("a.txt", namedFile("a.txt", "x"));
    expect(a.id).not.toBe(b.id);
    expect(f.repo.books).toHaveLength(2);
  });

  it("names the written row on a failed byte write", async () => {
    const f = fakeLibrary();
    f.deps.putBookFile = () => Promise.reject(new DOMException("quota exceeded", "QuotaExceededError"));
    const err = await failureOf(createImportPipeline(f.deps).importBookFile("a.epub", namedFile("a.epub", "PK..")));
    expect(err).toBeInstanceOf(DOMException);
    expect(bookIdOf(err)).toBe(f.repo.books[0].id);
  });

  it("takes MOBI title, author and page count from the probe", async () => {
    const f = fakeLibrary({ probes: { probeMobiForImport: () => ({ ok: true, reason: "", title: "红楼梦", author: "曹雪芹", pageCount: 120, kf8: false }) } });
    const book = await createImportPipeline(f.deps).importBookFile("hlm.azw3", namedFile("hlm.azw3", "BOOKMOBI"));
    expect(book).toMatchObject({ title: "红楼梦", author: "曹雪芹", pageCount: 120, format: "mobi" });
  });

  it.each([
    ["130 MiB PDF keeps its file name and no page count", "big.pdf", pdfBytes(), 130 * MiB, [], { title: "big", pageCount: 0, cover: null }],
    ["90 MiB EPUB gets no cover", "big.epub", "PK", 90 * MiB, [], { cover: null }],
    ["90 MiB comic from a Blob gets a cover", "big.cbz", "PK\u0003\u0004", 90 * MiB, ["comic"], { cover: "data:image/jpeg;base64,comic" }],
    ["80 MiB EPUB is still scanned", "edge.epub", "PK", 80 * MiB, ["embedded"], { cover: "data:image/jpeg;base64,emb" }],
    ["120 MiB PDF is still probed", "edge.pdf", pdfBytes(), 120 * MiB, ["pdf"], {}],
  ] as const)("%s", async (_l, name, bytes, size, probed, row) => {
    const f = fakeLibrary();
    await createImportPipeline(f.deps).importBookFile(name, sizedBlob(bytes as Uint8Array | string, size));
    expect(f.probes.calls).toEqual(probed);
    expect(f.repo.books[0]).toMatchObject(row);
  });

  it("never fails an import because a probe throws", async () => {
    const f = fakeLibrary({ probes: { probePdfForImport: () => Promise.reject(new Error("pdf.js exploded")) } });
    await expect(createImportPipeline(f.deps).importBookFile("x.pdf", namedFile("x.pdf", pdfBytes()))).resolves.toBeTruthy();
  });
});

describe("importBookFromPath", () => {
  function desktop(entry: Partial<BookMeta> = {}) {
    const f = fakeLibrary();
    const ingested: string[] = [];
    f.store.ingestPath = async (path, format) => {
      ingested.push(path);
      return { id: "bkpath", title: "x", author: "", format, size: 10, pageCount: 0, cover: null, addedAt: 9, lastReadAt: 9, sourceRef: path, ...entry };
    };
    return { f, ingested, pipeline: createImportPipeline(f.deps) };
  }

  it("is refused in the browser store", async () => {
    const f = fakeLibrary();
    const err = (await failureOf(createImportPipeline(f.deps).importBookFromPath("/home/u/a.pdf"))) as Error;
    expect(err.message).toBe("当前运行环境不支持按路径导入（仅桌面端）");
  });

  it("refuses an unknown extension before asking the host", async () => {
    const { ingested, pipeline } = desktop();
    const err = (await failureOf(pipeline.importBookFromPath("C:\\books\\a.doc"))) as Error;
    expect(err.message).toBe("暂不支持该格式：a.doc");
    expect(ingested).toEqual([]);
  });

  it("passes the host's error record on unchanged and writes nothing", async () => {
    const { f, pipeline } = desktop();
    const record = { code: 10002, message: "book size 209715201 exceeds 200MB" };
    f.store.ingestPath = () => Promise.reject(record);
    expect(await failureOf(pipeline.importBookFromPath("/b/huge.pdf"))).toBe(record);
    expect(f.repo.books).toEqual([]);
  });

  it("reads the file by path for covers within limits, and not above them", async () => {
    const small = desktop({ format: "comic", size: 1000 });
    small.f.files.set("/b/c.cbz", namedFile("c.cbz", "PK"));
    await small.pipeline.importBookFromPath("/b/c.cbz");
    expect(small.f.store.log).toEqual(["read:/b/c.cbz"]);
    expect(small.f.repo.books[0].cover).toBe("data:image/jpeg;base64,emb");

    const big = desktop({ format: "comic", size: 90 * MiB });
    await big.pipeline.importBookFromPath("/b/c.cbz");
    expect(big.f.store.log).toEqual([]);
    expect(big.f.repo.books[0].cover).toBeNull();
  });

  it("ignores a failed read after the row is written", async () => {
    const { f, pipeline } = desktop();
    await expect(pipeline.importBookFromPath("/gone/a.pdf")).resolves.toMatchObject({ id: "bkpath", sourceRef: "/gone/a.pdf" });
    expect(f.repo.books).toHaveLength(1);
  });

  it("keeps the chosen encoding, cover and page count when the same path is imported again", async () => {
    const { f, pipeline } = desktop({ format: "txt" });
    await pipeline.importBookFromPath("/b/a.txt");
    Object.assign(f.repo.books[0], { encoding: "gbk", cover: "data:x", pageCount: 300 });
    const again = await pipeline.importBookFromPath("/b/a.txt");
    expect(f.repo.books).toHaveLength(1);
    expect(f.repo.books[0]).toMatchObject({ encoding: "gbk", cover: "data:x", pageCount: 300 });
    expect(again.encoding).toBe("gbk");
    expect(keepUserChoices({ ...again, cover: "data:new", pageCount: 5, encoding: "utf-8" }, f.repo.books[0])).toMatchObject({
      cover: "data:new",
      pageCount: 5,
      encoding: "utf-8",
    });
  });
});
