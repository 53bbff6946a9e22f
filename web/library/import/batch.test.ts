import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeLibrary, namedFile, pdfBytes, sizedBlob } from "../testkit";
import { createBatchImport, type BatchDeps, type ImportFile } from "./batch";
import { createImportPipeline } from "./pipeline";
import { ProgressBus, type ImportProgress } from "./progress";

const MiB = 1024 * 1024;

function setup(over: Partial<BatchDeps> = {}) {
  const lib = fakeLibrary();
  const pipeline = createImportPipeline(lib.deps);
  const bus = new ProgressBus();
  const events: ImportProgress[] = [];
  bus.subscribe((p) => events.push(p));
  const alerts: string[] = [];
  const logged: string[][] = [];
  const deps: BatchDeps = {
    pipeline,
    repo: lib.repo,
    bus,
    formatSize: (n) => `${n} B`,
    alert: (m) => alerts.push(m),
    logImportFailure: (file, size, format, code) => logged.push([file, String(size), format, code]),
    readFile: (ref) => lib.store.read(ref),
    reloadAfterPersist: vi.fn(),
    persist: vi.fn(async () => undefined),
    ...over,
  };
  return { lib, batch: createBatchImport(deps), events, alerts, logged, deps };
}

const big = (name: string, size: number) => Object.assign(sizedBlob(pdfBytes(), size), { name }) as ImportFile;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("file batch progress", () => {
  it("reports only the large file of three, with its counter", async () => {
    const { batch, events } = setup();
    const n = await batch.importFiles([namedFile("a.txt", "a"), big("b.pdf", 21 * MiB), namedFile("c.txt", "c")]);
    expect(n).toBe(3);
    expect(events.map((e) => [e.stage, e.ratio, e.text])).toEqual([
      ["reading", 1 / 3, "正在导入 1/3 本…"],
      ["reading", -1, "正在读取文件…（2/3）"],
      ["probing", -1, "正在识别格式与元数据…（2/3）"],
      ["writing", -1, "正在写入书架…（2/3）"],
      ["extracting", -1, "正在提取封面与页数…（2/3）"],
      ["done", -1, "完成（2/3）"],
      ["reading", 2 / 3, "正在导入 2/3 本…"],
      ["done", -1, "完成"],
    ]);
    vi.advanceTimersByTime(1199);
    expect(events).toHaveLength(8);
    vi.advanceTimersByTime(1);
    expect(events[8]).toEqual({ stage: "done", ratio: 1, text: "" });
  });

  it("a single large file reads without a counter", async () => {
    const { batch, events } = setup();
    await batch.importFiles([big("one.pdf", 30 * MiB)]);
    expect(events.map((e) => e.text)).toEqual([
      "正在读取文件…",
      "正在读取文件…",
      "正在识别格式与元数据…",
      "正在写入书架…",
      "正在提取封面与页数…",
      "完成",
      "正在读取文件…",
      "完成",
    ]);
    expect(events[6].ratio).toBe(1);
  });

  it("small files and a file of exactly 20 MiB emit nothing", async () => {
    const { batch, events } = setup();
    await batch.importFiles([namedFile("a.txt", "a"), big("edge.pdf", 20 * MiB)]);
    vi.runAllTimers();
    expect(events).toEqual([]);
  });

  it("imports strictly one after another", async () => {
    const { batch, deps } = setup();
    const log: string[] = [];
    const inner = deps.pipeline.importBookFile;
    deps.pipeline.importBookFile = async (name, ...rest) => {
      log.push("start " + name);
      await Promise.resolve();
      const b = await inner(name, ...rest);
      log.push("end " + name);
      return b;
    };
    await batch.importFiles([namedFile("a.txt", "a"), namedFile("b.txt", "b")]);
    expect(log).toEqual(["start a.txt", "end a.txt", "start b.txt", "end b.txt"]);
  });
});

describe("unsupported files and packages", () => {
  it("alerts once when nothing is supported, and nothing when something is", async () => {
    const only = setup();
    expect(await only.batch.importFiles([namedFile("a.doc", "x"), namedFile("b.doc", "y")])).toBe(0);
    expect(only.alerts).toEqual(["暂不支持该格式：支持 PDF / EPUB / TXT / MD / DOCX / HTML / CBZ / MOBI"]);
    const mixed = setup();
    expect(await mixed.batch.importFiles([namedFile("a.doc", "x"), namedFile("b.pdf", pdfBytes())])).toBe(1);
    expect(mixed.alerts).toEqual([]);
    expect(await setup().batch.importFiles([])).toBe(0);
  });

  it("without package support a .zip fails with a clear message and the rest is imported", async () => {
    const { batch, alerts, deps, lib } = setup();
    expect(await batch.importFiles([namedFile("notes.zip", "PK"), namedFile("b.pdf", pdfBytes())])).toBe(1);
    expect(alerts).toEqual(["「notes.zip」是 ZIP 压缩包：当前版本还不能导入 Quillmar 单书导出包。\n若这是 EPUB 打包，请改用 .epub 格式导入。"]);
    vi.runAllTimers();
    expect(deps.reloadAfterPersist).not.toHaveBeenCalled();
    expect(lib.repo.books).toHaveLength(1);
  });

  it("a .zip that is no package alerts, the rest is imported and the page reloads 600 ms after", async () => {
    const packages = { readBookPackage: vi.fn(() => null), importBookPackage: vi.fn() };
    const { batch, alerts, deps } = setup({ packages });
    expect(await batch.importFiles([namedFile("x.zip", "PK"), namedFile("b.pdf", pdfBytes())])).toBe(1);
    expect(alerts).toEqual(["「x.zip」不是 Quillmar 的单书导出包（缺少 manifest.json）。\n若这是 EPUB 打包，请改用 .epub 格式导入。"]);
    vi.advanceTimersByTime(599);
    expect(deps.reloadAfterPersist).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(deps.reloadAfterPersist).toHaveBeenCalledTimes(1);
  });

  it("a real package is imported and counted", async () => {
    const packages = { readBookPackage: vi.fn(() => ({ manifest: {} })), importBookPackage: vi.fn(async () => ({})) };
    const { batch } = setup({ packages });
    expect(await batch.importFiles([namedFile("book.zip", "PK")])).toBe(1);
    expect(packages.importBookPackage).toHaveBeenCalledTimes(1);
  });
});

describe("failures", () => {
  it.each([
    ["out-of-memory", new RangeError("Array buffer allocation failed"), true],
    ["quota", new DOMException("quota exceeded", "QuotaExceededError"), true],
    ["corrupt", new Error("文件已损坏"), true],
    ["drm", new Error("DRM"), false],
    ["unsupported", new Error("unsupported"), false],
    ["unknown", new Error("boom"), false],
  ])("%s alerts: %s", async (cls, error, alerted) => {
    const { batch, alerts, logged, lib, deps } = setup();
    deps.pipeline.importBookFile = async () => {
      throw Object.assign(error, { bookId: "bkhalf" });
    };
    lib.repo.books.push({ id: "bkhalf", title: "a", author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: 1, sourceRef: "bkhalf" });
    expect(await batch.importFiles([namedFile("a.txt", "a")])).toBe(0);
    expect(lib.repo.calls).toContain("removeBook:bkhalf");
    expect(lib.repo.books).toEqual([]);
    expect(alerts.length).toBe(alerted ? 1 : 0);
    expect(logged[0]).toEqual(["a.txt", "1", "txt", cls]);
  });

  it("counts only successes and goes on after a failure", async () => {
    const { batch, alerts } = setup();
    const n = await batch.importFiles([namedFile("bad.pdf", "not a pdf"), namedFile("ok.txt", "fine")]);
    expect(n).toBe(1);
    expect(alerts[0]).toBe("《bad.pdf》看起来已损坏或不完整。\n请重新下载或复制一份完整的文件再试。");
  });

  it("starts the scan check after each success without waiting for it", async () => {
    let release!: () => void;
    const trigger = vi.fn(() => new Promise<void>((r) => (release = r)));
    const { batch } = setup({ triggerOcrAfterImport: trigger });
    expect(await batch.importFiles([namedFile("a.pdf", pdfBytes())])).toBe(1);
    await vi.waitFor(() => expect(trigger).toHaveBeenCalledTimes(1));
    release();
  });
});

describe("path batch", () => {
  it("imports paths one by one and only logs failures", async () => {
    const { batch, lib, logged, alerts } = setup();
    let i = 0;
    lib.store.ingestPath = async (path, format) => {
      if (path.includes("gone")) throw { code: 10001, message: "path not found: " + path };
      return { id: "bkp" + i++, title: "t", author: "", format, size: 3, pageCount: 0, cover: null, addedAt: 1, lastReadAt: 1, sourceRef: path };
    };
    const n = await batch.importBookPaths(["/a/one.txt", "/a/gone.txt", "/a/x.doc", "/a/two.md"]);
    expect(n).toBe(2);
    expect(alerts).toEqual([]);
    expect(logged.map((l) => [l[0], l[2], l[3]])).toEqual([
      ["/a/gone.txt", "txt", "path not found: /a/gone.txt"],
      ["/a/x.doc", "unknown", "暂不支持该格式：x.doc"],
    ]);
  });

  it("routes a chosen .zip path to the package import by reading its bytes", async () => {
    const packages = { readBookPackage: vi.fn(() => ({ ok: 1 })), importBookPackage: vi.fn(async () => ({})) };
    const { batch, lib, deps } = setup({ packages });
    lib.files.set("/a/book.zip", namedFile("book.zip", "PK"));
    expect(await batch.importBookPaths(["/a/book.zip"])).toBe(1);
    expect(lib.store.log).toEqual(["read:/a/book.zip"]);
    vi.advanceTimersByTime(600);
    expect(deps.reloadAfterPersist).toHaveBeenCalledTimes(1);
  });
});

describe("durability", () => {
  it("settles a batch only after the imported books are saved, and skips the save when nothing came in", async () => {
    let saved = false;
    const order: string[] = [];
    const { batch, deps } = setup({
      persist: vi.fn(async () => {
        await Promise.resolve();
        saved = true;
        order.push("saved");
      }),
    });
    const n = await batch.importFiles([namedFile("a.txt", "a")]);
    order.push("settled");
    expect(n).toBe(1);
    expect(saved).toBe(true);
    expect(order).toEqual(["saved", "settled"]);

    await batch.importFiles([namedFile("x.xyz", "?")]);
    expect(deps.persist).toHaveBeenCalledTimes(1);
  });
});

describe("files refused before import", () => {
  const unreadable = (name: string) =>
    Object.assign(sizedBlob("", 4096), {
      name,
      slice: () => ({ arrayBuffer: () => Promise.reject(new DOMException("A requested file could not be found", "NotFoundError")) }),
    }) as unknown as ImportFile;

  it("lists empty, unreadable and too large files with their reasons in one message, and imports the rest", async () => {
    const { batch, alerts, lib } = setup();
    const result = await batch.importFilesResult([
      namedFile("empty.txt", ""),
      unreadable("文件夹.txt"),
      unreadable("文件夹"),
      big("huge.pdf", 200 * MiB + 1),
      namedFile("ok.txt", "fine"),
      namedFile("notes.doc", "x"),
    ]);
    expect(result.count).toBe(1);
    expect(lib.repo.books.map((b) => b.title)).toEqual(["ok"]);
    expect(result.skipped).toEqual([
      { name: "文件夹", reason: "不是普通文件（文件夹、管道或设备），无法作为书导入。" },
      { name: "empty.txt", reason: "这是一个空文件（0 字节），没有可阅读的内容。" },
      { name: "文件夹.txt", reason: "不是普通文件（文件夹、管道或设备），无法作为书导入。" },
      { name: "huge.pdf", reason: "文件超过 200 MB，无法导入。" },
      { name: "notes.doc", reason: "暂不支持该格式：notes.doc" },
    ]);
    expect(alerts).toEqual([
      "以下 4 个文件未导入：\n" +
        "「文件夹」不是普通文件（文件夹、管道或设备），无法作为书导入。\n" +
        "「empty.txt」这是一个空文件（0 字节），没有可阅读的内容。\n" +
        "「文件夹.txt」不是普通文件（文件夹、管道或设备），无法作为书导入。\n" +
        "「huge.pdf」文件超过 200 MB，无法导入。",
    ]);
  });

  it("a lone empty file gets its message and writes no row", async () => {
    const { batch, alerts, lib } = setup();
    expect(await batch.importFiles([namedFile("空.txt", "")])).toBe(0);
    expect(lib.repo.books).toEqual([]);
    expect(alerts).toEqual(["以下 1 个文件未导入：\n「空.txt」这是一个空文件（0 字节），没有可阅读的内容。"]);
  });

  it("names paths the host refuses as no file or too large, and only logs the others", async () => {
    const { batch, lib, alerts, logged } = setup();
    lib.store.ingestPath = async (path, format) => {
      if (path.endsWith("dir.txt")) throw { code: 10004, message: "selected path is not a regular file" };
      if (path.endsWith("big.pdf")) throw { code: 10002, message: "book size 300000000 exceeds 200MB" };
      if (path.endsWith("gone.txt")) throw { code: 10001, message: "path not found: " + path };
      const size = path.endsWith("empty.txt") ? 0 : 3;
      return { id: "bk-" + path, title: "t", author: "", format, size, pageCount: 0, cover: null, addedAt: 1, lastReadAt: 1, sourceRef: path };
    };
    const result = await batch.importPathsResult(["/a/dir.txt", "/a/big.pdf", "/a/gone.txt", "/a/empty.txt", "/a/ok.txt"]);
    expect(result.count).toBe(1);
    expect(result.skipped.map((s) => s.name)).toEqual(["/a/dir.txt", "/a/big.pdf", "/a/empty.txt", "/a/gone.txt"]);
    expect(alerts).toEqual([
      "以下 3 个文件未导入：\n" +
        "「/a/dir.txt」不是普通文件（文件夹、管道或设备），无法作为书导入。\n" +
        "「/a/big.pdf」文件超过 200 MB，无法导入。\n" +
        "「/a/empty.txt」这是一个空文件（0 字节），没有可阅读的内容。",
    ]);
    expect(logged.map((l) => l[0])).toEqual(["/a/dir.txt", "/a/big.pdf", "/a/gone.txt", "/a/empty.txt"]);
    expect(lib.repo.books.map((b) => b.sourceRef)).toEqual(["/a/ok.txt"]);
    expect(lib.store.log).toContain("remove:/a/empty.txt:bk-/a/empty.txt");
  });
});

describe("a downloaded book's bytes", () => {
  it("imports as the named format, saves, and resolves to the book", async () => {
    const { batch, lib, deps } = setup();
    const book = await batch.importBookBlob("Walden.txt", new Blob(["第一章\n\n正文"]), "txt");
    expect([book.title, book.format]).toEqual(["Walden", "txt"]);
    expect(lib.repo.listBooks().map((b) => b.id)).toEqual([book.id]);
    expect(deps.persist).toHaveBeenCalledTimes(1);
  });

  it("refuses empty and oversized files before writing, and drops the row of a failed import", async () => {
    const { batch, lib } = setup();
    await expect(batch.importBookBlob("empty.txt", new Blob([]), "txt")).rejects.toThrow("空文件");
    await expect(batch.importBookBlob("big.pdf", sizedBlob(pdfBytes(), 201 * MiB), "pdf")).rejects.toThrow("200 MB");
    expect(lib.repo.listBooks()).toEqual([]);
    const failing = setup();
    const pipeline = createImportPipeline({ ...failing.lib.deps, putBookFile: async () => Promise.reject(new Error("quota exceeded")) });
    const batch2 = createBatchImport({ ...failing.deps, pipeline });
    await expect(batch2.importBookBlob("a.txt", new Blob(["x"]), "txt")).rejects.toThrow("quota");
    expect(failing.lib.repo.listBooks()).toEqual([]);
  });
});
