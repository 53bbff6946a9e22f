// @vitest-environment jsdom
// The loaders over the committed fixture books (pdf.js's Node build, the real EPUB, MOBI, DOCX and text
// loaders), with a file store that reads fixture files, and over stand-in documents where a case needs a
// text length no fixture has.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it, vi } from "vitest";
import type { BookDocument, BookFullText } from "../../formats";
import { usePdfTestRuntime } from "../../formats/pdf/testkit";
import type { BookMeta } from "../../store/records";
import { loadBookBlocks, loadBookText, loadManyFullText } from "./bookText";
import { openForText, type LoaderDeps } from "./open";

usePdfTestRuntime();

const FIXTURES: Record<string, string> = {
  "novel.pdf": "../../formats/fixtures/pdf/novel.pdf",
  "encrypted.pdf": "../../formats/fixtures/pdf/encrypted.pdf",
  "scanned.pdf": "../../formats/fixtures/pdf/scanned.pdf",
  "book.epub": "../../formats/epub/fixtures/book.epub",
  "book.mobi": "../../formats/mobi/fixtures/book.mobi",
  "book.docx": "../../formats/docx/fixtures/book.docx",
  "sample.md": "../../formats/fixtures/src/sample.md",
  "novel-gbk.txt": "../../formats/fixtures/txt/novel-gbk.txt",
  "book.cbz": "../../formats/comic/fixtures/book.cbz",
};
const fixtureBlob = (name: string) => new Blob([readFileSync(fileURLToPath(new URL(FIXTURES[name], import.meta.url).href))]);

/** Real loaders over fixture files; `reads` lists the refs read, `ocr` gives the OCR output lookup. */
function fixtureDeps(ocr: OcrLookup = async () => null) {
  const reads: string[] = [];
  const deps: LoaderDeps = {
    read: async (ref) => {
      reads.push(ref);
      if (!(ref in FIXTURES)) throw new Error("not found: " + ref);
      return fixtureBlob(ref);
    },
    ocrOutputPath: ocr,
    open: openForText,
  };
  return { deps, reads };
}

const book = (format: BookMeta["format"], sourceRef: string, extra: Partial<BookMeta> = {}): BookMeta => ({
  id: "b-" + sourceRef,
  title: "书 " + sourceRef,
  author: "作者",
  format,
  size: 0,
  pageCount: 0,
  cover: null,
  addedAt: 0,
  lastReadAt: null,
  sourceRef,
  ...extra,
});

type OcrLookup = () => Promise<string | null>;
const noOcr: OcrLookup = async () => null;
const ocrFails: OcrLookup = async () => Promise.reject(new Error("no host"));
const mockOcr: OcrLookup = async () => "mock://ocr/x.pdf";

describe("book text loaders over fixture books", () => {
  it("a PDF with an OCR output of enough text: the output's text, the source never read", async () => {
    const { deps, reads } = fixtureDeps(async () => "novel.pdf");
    const r = await loadBookText(book("pdf", "scanned.pdf"), undefined, deps);
    expect(r.reason).toBe("ok");
    expect(r.full!.text.length).toBeGreaterThanOrEqual(200);
    expect(reads).toEqual(["novel.pdf"]);
    expect(r.pages).toBeGreaterThan(0);
  });

  it.each([
    ["a password-protected PDF", "pdf", "encrypted.pdf", noOcr, "encrypted"],
    ["the same when the OCR lookup fails", "pdf", "encrypted.pdf", ocrFails, "encrypted"],
    ["a PDF of page images", "pdf", "scanned.pdf", noOcr, "scanned"],
    ["a mock:// OCR output is ignored", "pdf", "scanned.pdf", mockOcr, "scanned"],
    ["a book whose file was moved away", "epub", "gone.epub", noOcr, "missing"],
    ["a comic: no text from its pictures", "comic", "book.cbz", noOcr, "empty"],
  ] as const)("%s: %s", async (_n, format, ref, ocr, reason) => {
    const { deps, reads } = fixtureDeps(ocr);
    const r = await loadBookText(book(format, ref), undefined, deps);
    expect([r.reason, r.full]).toEqual([reason, null]);
    if (ref.startsWith("scanned")) expect(reads).toEqual([ref]);
  });

  it.each([
    ["epub", "book.epub", "清晨的雾还没有散"],
    ["mobi", "book.mobi", "清晨的雾还没有散"],
    ["docx", "book.docx", "清晨的雾还没有散"],
    ["md", "sample.md", "他**终于**走出了家门，`code*span*`"],
  ] as const)("a %s book gives its text", async (format, ref, contains) => {
    const { deps } = fixtureDeps();
    const r = await loadBookText(book(format, ref), undefined, deps);
    expect(r.reason).toBe("ok");
    expect(r.full!.text).toContain(contains);
  });

  it("a book stored without a source reference is read under its id", async () => {
    const { deps, reads } = fixtureDeps();
    const r = await loadBookText(book("epub", "", { id: "book.epub" }), undefined, deps);
    expect([r.reason, reads]).toEqual(["ok", ["book.epub"]]);
  });

  it("a TXT book is decoded with its stored encoding", async () => {
    const { deps } = fixtureDeps();
    const gbk = await loadBookText(book("txt", "novel-gbk.txt", { encoding: "gbk" }), undefined, deps);
    const auto = await loadBookText(book("txt", "novel-gbk.txt"), undefined, deps);
    expect(gbk.full!.text).toMatch(/[\u4e00-\u9fff]{4}/);
    expect(auto.full!.text).toBe(gbk.full!.text);
  });

  it("blocks: a PDF gives none with its scanned flag; an EPUB its blocks; a missing file null", async () => {
    const { deps, reads } = fixtureDeps(async () => "novel.pdf");
    expect(await loadBookBlocks(book("pdf", "scanned.pdf"), deps)).toEqual({ bookId: "b-scanned.pdf", title: "书 scanned.pdf", format: "pdf", isScanned: true, blocks: [] });
    expect(reads).toEqual(["scanned.pdf"]);
    const epub = await loadBookBlocks(book("epub", "book.epub"), deps);
    expect(epub).toMatchObject({ format: "epub", isScanned: false });
    expect(epub!.blocks.some((b) => b.type !== "img" && b.text.includes("山中来信"))).toBe(true);
    expect(await loadBookBlocks(book("epub", "gone.epub"), deps)).toBeNull();
  });

  it("many books: one after another in order, failures with the fixed reason, progress to the end", async () => {
    const { deps } = fixtureDeps();
    const progress = vi.fn();
    const books = [book("epub", "book.epub"), book("pdf", "gone.pdf"), book("md", "sample.md")];
    const r = await loadManyFullText(books, progress, undefined, deps);
    expect(r.loaded.map((l) => [l.bookId, l.title, l.author])).toEqual([
      ["b-book.epub", "书 book.epub", "作者"],
      ["b-sample.md", "书 sample.md", "作者"],
    ]);
    expect(r.failed).toEqual([{ book: books[1], reason: "无法读取文本（文件缺失，或 PDF 是无文本层的扫描版）" }]);
    expect(progress.mock.calls).toEqual([
      [0, 3, "书 book.epub"],
      [1, 3, "书 gone.pdf"],
      [2, 3, "书 sample.md"],
      [3, 3, ""],
    ]);
  });
});

describe("book text loaders: the decision over candidates", () => {
  /** Stand-in documents by ref: text, page count, scanned flag; a ref not listed cannot be read. */
  function fakeDeps(docs: Record<string, { text: string; pages: number; scanned?: boolean }>, ocrPath: string | null) {
    const reads: string[] = [];
    const destroyed: string[] = [];
    const deps: LoaderDeps = {
      read: async (ref) => {
        reads.push(ref);
        if (!docs[ref]) throw new Error("not found");
        return new Blob([ref]);
      },
      ocrOutputPath: async () => ocrPath,
      open: async (_f, blob) => {
        const ref = await blob.text();
        const d = docs[ref];
        return {
          pageCount: d.pages,
          isScanned: !!d.scanned,
          fullText: async (): Promise<BookFullText> => ({ text: d.text, truncated: false, chapters: [] }),
          destroy: () => destroyed.push(ref),
        } as unknown as BookDocument;
      },
    };
    return { deps, reads, destroyed };
  }
  const han = (n: number) => "字".repeat(n);

  it.each([
    ["OCR 150 and source 100: the longer one", { ocr: { text: han(150), pages: 3 }, src: { text: han(100), pages: 3 } }, "ok", 150, ["ocr", "src"]],
    ["OCR 200: the source is not read", { ocr: { text: han(200), pages: 3 }, src: { text: han(900), pages: 3 } }, "ok", 200, ["ocr"]],
    ["100 pages of 1,000 characters: partial", { src: { text: han(1000), pages: 100 } }, "partial", null, ["src"]],
    ["50 pages of 1,000 characters: ok", { src: { text: han(1000), pages: 50 } }, "ok", 1000, ["src"]],
    ["a short text under 200 characters is still ok", { src: { text: "  " + han(20) + "\n", pages: 1 } }, "ok", 20, ["src"]],
    ["an OCR output scanned and a source without text", { ocr: { text: "", pages: 2, scanned: true }, src: { text: " ", pages: 2 } }, "scanned", null, ["ocr", "src"]],
  ] as const)("%s", async (_n, docs, reason, chars, reads) => {
    const f = fakeDeps(docs as Record<string, { text: string; pages: number; scanned?: boolean }>, "ocr" in docs ? "ocr" : null);
    const r = await loadBookText(book("pdf", "src"), undefined, f.deps);
    expect(r.reason).toBe(reason);
    expect(r.full ? r.full.text.length : null).toBe(chars);
    expect(f.reads).toEqual(reads);
    expect(f.destroyed).toEqual(reads);
  });

  it("an EPUB that loads but holds no text is empty", async () => {
    const f = fakeDeps({ src: { text: "\n ", pages: 4 } }, null);
    expect(await loadBookText(book("epub", "src"), undefined, f.deps)).toEqual({ full: null, reason: "empty", pages: 4 });
  });
});
