import { describe, expect, it, vi } from "vitest";
import { setPlatform } from "../platform";
import { PdfOpenError } from "./errors";
import { PdfBook } from "./PdfBook";
import { pdfFixture, usePdfTestRuntime } from "./testkit";

usePdfTestRuntime();

async function openError(bytes: Uint8Array): Promise<PdfOpenError> {
  try {
    await PdfBook.load(bytes);
  } catch (err) {
    expect(err).toBeInstanceOf(PdfOpenError);
    return err as PdfOpenError;
  }
  throw new Error("opened");
}

describe("PdfBook.load refusals", () => {
  it("names a text file's header and its size in bytes", async () => {
    const err = await openError(new TextEncoder().encode("x".repeat(500)));
    expect(err.kind).toBe("not-pdf");
    expect(err.message).toBe("这个文件不是有效的 PDF（识别为：文件头 78 78 78 78 78 78 78 78，共 500 字节）。请确认文件没有损坏，或换一个正确的 PDF。");
  });

  it("describes a ZIP container with its size in MB", async () => {
    const zip = new Uint8Array(Math.round(3.5 * 1048576));
    zip.set([0x50, 0x4b, 3, 4]);
    const err = await openError(zip);
    expect(err.kind).toBe("not-pdf");
    expect(err.message).toContain("识别为：ZIP 压缩包（可能是 EPUB/DOCX 改了扩展名），共 3.5 MB）");
  });

  it("refuses a password-protected file as encrypted", async () => {
    const err = await openError(pdfFixture("encrypted.pdf"));
    expect([err.kind, err.message]).toEqual(["encrypted", "这个 PDF 有密码保护，当前版本还不支持加密文档。"]);
  });

  it("refuses a header followed by garbage, and a truncated download, as corrupt", async () => {
    const garbage = new TextEncoder().encode("%PDF-1.7\n" + "garbage ".repeat(200));
    expect((await openError(garbage)).kind).toBe("corrupt");
    const whole = pdfFixture("plain45.pdf");
    const cut = await PdfBook.load(whole.slice(0, 2000)).then(
      (b) => (b.destroy(), "opened"),
      (e: PdfOpenError) => e.kind,
    );
    // pdf.js rebuilds what it can of a cut file; when it cannot, the refusal says it is damaged
    expect(["opened", "corrupt"]).toContain(cut);
  });
});

describe("PdfBook over real files", () => {
  it("reads title, author, the nested outline with an unresolvable entry at page 0", async () => {
    const book = await PdfBook.load(pdfFixture("outline.pdf"));
    expect(book.pageCount).toBe(4);
    expect(book.meta).toMatchObject({ title: "出发之书", author: "测试作者" });
    const brief = (l: typeof book.toc): unknown => l.map((e) => [e.title, e.page, ...(e.children.length ? [brief(e.children)] : [])]);
    expect(brief(book.toc)).toEqual([
      ["第一章 出发 Departure", 1, [["1.1 河边", 2, [["1.1.1 夜渡", 2]]], ["1.2 山路", 3]]],
      ["第二章 远方的城", 4, [["2.1 客栈", 4]]],
      ["无处可去", 0],
    ]);
    expect(book.isScanned).toBe(false);
    expect(book.getAspect()).toBeCloseTo(book.aspect, 5);
    await book.aspectReady;
    expect(book.getPageAspect(3)).toBeGreaterThan(0.5);
    // the printer's radical code points ("⾏" for "行") read as the ideographs
    expect(await book.extractText(0)).toContain("第一章出发   Departure 清晨 ， 少年背起行囊走出了家");
    book.destroy();
  });

  it("finds hits in the page streams with their snippets, and reads a range back", async () => {
    const book = await PdfBook.load(pdfFixture("outline.pdf"));
    const hits = await book.search("THE");
    // "… the" ends a line and "theme of the journey." begins the next: lines join without a separator
    expect(hits.map((h) => [h.page, h.blockIdx, h.end - h.start])).toEqual([
      [0, 0, 3],
      [0, 0, 3],
      [0, 0, 3],
    ]);
    expect(hits[1].start - hits[0].start).toBe(3);
    expect(book.textOfRange({ blockIdx: 0, start: hits[1].start, end: hits[1].end })).toBe("the");
    expect(hits[0].snippet.startsWith("…")).toBe(true);
    expect(await book.search("   ")).toEqual([]);
    book.destroy();
  });

  it("extracts the text of a non-embedded Chinese CID font, so the file is not taken for a scan", async () => {
    const book = await PdfBook.load(pdfFixture("cjk-cid.pdf"));
    expect(book.isScanned).toBe(false);
    expect(await book.extractText(0)).toContain("非嵌入字体的中文文本");
    book.destroy();
  });

  it("takes an image-only file for a scan with no full text", async () => {
    const book = await PdfBook.load(pdfFixture("scanned.pdf"));
    expect(book.isScanned).toBe(true);
    expect(await book.fullText()).toEqual({ text: "", truncated: false, chapters: [] });
    book.destroy();
  });

  it("splits the full text of 45 pages without an outline into groups of 20 pages", async () => {
    const book = await PdfBook.load(pdfFixture("plain45.pdf"));
    expect(book.toc).toEqual([]);
    const full = await book.fullText();
    expect(full.chapters.map((c) => [c.title, c.blockIdx])).toEqual([
      ["第 1–20 页", 0],
      ["第 21–40 页", 20],
      ["第 41–45 页", 40],
    ]);
    expect(full.chapters[2].text).toContain("page45end");
    expect(full.truncated).toBe(false);
    const cut = await book.fullText(100);
    expect([cut.text.length, cut.truncated, cut.chapters.length]).toEqual([100, true, 1]);
    book.destroy();
  });

  it("opens with its outline's entries before their pages, title and scanned state, which arrive once settled", async () => {
    const book = await PdfBook.open(pdfFixture("outline.pdf"));
    expect([book.pageCount, book.meta.title, book.isScanned]).toEqual([4, "", false]);
    // the pages are looked up once the first page is on screen (or settled); until then they read 0
    const pages = () => book.toc.map((e) => [e.title, e.page, "pageLookup" in e]);
    expect(pages()).toEqual([
      ["第一章 出发 Departure", 0, true],
      ["第二章 远方的城", 0, true],
      ["无处可去", 0, true],
    ]);
    await book.settled;
    expect(book.meta).toMatchObject({ title: "出发之书", author: "测试作者" });
    expect(pages()).toEqual([
      ["第一章 出发 Departure", 1, false],
      ["第二章 远方的城", 4, false],
      ["无处可去", 0, false],
    ]);
    expect(book.toc[0].children.map((e) => [e.title, e.page, "pageLookup" in e])).toEqual([
      ["1.1 河边", 2, false],
      ["1.2 山路", 3, false],
    ]);
    book.destroy();

    // a file without a title keeps the name its opener gave it meanwhile; the full text waits for the
    // scanned test rather than reading a scan as text
    const scan = await PdfBook.open(pdfFixture("scanned.pdf"));
    scan.meta.title = "书架上的名字";
    expect(await scan.fullText()).toEqual({ text: "", truncated: false, chapters: [] });
    expect([scan.isScanned, scan.meta.title]).toEqual([true, "书架上的名字"]);
    scan.destroy();
  });

  it("looks up an entry's page alone when it is asked for before the others, and once", async () => {
    /** The book just opened, and the count of the worker's lookups for outline pages it asks for from now. */
    const opened = async () => {
      const book = await PdfBook.open(pdfFixture("outline.pdf"));
      const asks = [vi.spyOn(book.doc, "getDestination"), vi.spyOn(book.doc, "getPageIndex")];
      return { book, asked: () => asks.reduce((n, s) => n + s.mock.calls.length, 0) };
    };
    const plain = await opened();
    await plain.book.settle();
    const every = plain.asked();
    plain.book.destroy();

    const { book, asked } = await opened();
    const road = book.toc[0].children[1];
    expect(road.title).toBe("1.2 山路");
    const lookup = road.pageLookup!();
    expect(road.pageLookup!()).toBe(lookup);
    expect(await lookup).toBe(3);
    const alone = asked();
    expect(alone).toBeGreaterThan(0);
    expect(alone).toBeLessThan(every);
    expect(book.toc[0].page).toBe(0);
    await book.settle();
    expect(book.toc[0].children[1].page).toBe(3);
    expect(asked()).toBe(every);
    book.destroy();
  });

  it.each([
    ["a render of page 1 takes them over", 0, []],
    ["a render of another page first stops them, with a render of page 1 cancelled at once", 2, [0]],
  ])("starts page 1's drawing instructions on opening: %s", async (_, drawn, stops) => {
    const book = await PdfBook.open(pdfFixture("outline.pdf"));
    const first = await book.doc.getPage(1);
    const own = first.render;
    const cancels: (number | undefined)[] = [];
    const renders = vi.spyOn(first, "render").mockImplementation((...args) => {
      const task = own.apply(first, args);
      const cancel = task.cancel.bind(task);
      task.cancel = (extra?: number) => (cancels.push(extra), cancel(extra));
      return task;
    });
    // the Node platform's canvases cannot be drawn on: only the requests count here; a later render of
    // another page asks for nothing more
    await book.render(drawn, 300, 400, 1).catch(() => {});
    await book.render(3, 300, 400, 1).catch(() => {});
    expect(renders).toHaveBeenCalledTimes(1);
    expect(cancels).toEqual(stops);
    book.destroy();
  });

  it("reads the information entries once the drawn page is on screen, two frames after its render, the opening's own later starts doing nothing meanwhile", async () => {
    // the openings' own later starts (seconds on) run when the test says; frames come when the test says
    const own = globalThis.setTimeout;
    const opening: (() => void)[] = [];
    const later = vi.spyOn(globalThis, "setTimeout").mockImplementation(((run: () => void, ms?: number) => {
      if ((ms ?? 0) < 1000) return own(run, ms);
      if ((ms ?? 0) >= 1500) opening.push(run);
      return 0 as unknown as ReturnType<typeof setTimeout>;
    }) as typeof setTimeout);
    const frames: (() => void)[] = [];
    const restore = setPlatform({ requestFrame: (run) => void frames.push(run) });
    try {
      const book = await PdfBook.open(pdfFixture("outline.pdf"));
      const meta = vi.spyOn(book.doc, "getMetadata");
      await book.render(0, 300, 400, 1).catch(() => {});
      // a window slow to show the drawn page: the details wait for it (beside it they would hold it back)
      expect(opening.length).toBe(2);
      for (const run of opening) run();
      await Promise.resolve();
      expect(meta).not.toHaveBeenCalled();
      frames.shift()!();
      await Promise.resolve();
      expect(meta).not.toHaveBeenCalled();
      frames.shift()!();
      await vi.waitFor(() => expect(meta).toHaveBeenCalledTimes(1));
      await book.settled;
      expect(book.meta.title).toBe("出发之书");
      book.destroy();
    } finally {
      restore();
      later.mockRestore();
    }
  });

  it("settles a book closed before its details started without asking the closed worker", async () => {
    const book = await PdfBook.open(pdfFixture("outline.pdf"));
    book.destroy();
    // the worker's connection is gone once its closing is through
    await book.doc.destroy();
    await expect(book.settle()).resolves.toBeUndefined();
    expect(book.toc.map((e) => e.page)).toEqual([0, 0, 0]);
  });

  it("leaves the caller's bytes usable after opening", async () => {
    const bytes = pdfFixture("two-column.pdf");
    const book = await PdfBook.load(bytes);
    expect(bytes.byteLength).toBeGreaterThan(1000);
    book.destroy();
  });
});
