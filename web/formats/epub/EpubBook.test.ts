// @vitest-environment jsdom
// EPUB books: the pandoc-made EPUB 3 and EPUB 2 of the fixtures, and small books built in the tests for
// the package, TOC and block-walk cases. Pictures are "decoded" by a stub that reports a size.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { strToU8, zipSync } from "fflate";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import type { BookBlock, TocNode } from "../types";
import { EPUB_MESSAGES, EpubBook, decodeChapter } from "./EpubBook";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const fixture = (name: string) => new Uint8Array(readFileSync(join(import.meta.dirname, "fixtures", name)));
const decoded: string[] = [];
const decodeImage = async (bytes: Uint8Array, media: string) => {
  if (bytes[0] === 0x78) throw new Error("图片解码失败");
  decoded.push(media);
  return { image: { media } as never, width: 100, height: 50 };
};
const load = (bytes: Uint8Array) => EpubBook.load(bytes, { decodeImage });

const show = (b: BookBlock) => (b.type === "img" ? `img:${b.alt}${b.image ? "" : "(empty)"}` : `${b.type}:${b.text}`);
const tocOf = (nodes: TocNode[]): unknown[] => nodes.map((n) => (n.children.length ? [n.title, n.blockIndex, tocOf(n.children)] : [n.title, n.blockIndex]));

// ---- a small EPUB built from parts --------------------------------------------------------------------

interface Parts {
  container?: string | null;
  opfPath?: string;
  metadata?: string;
  items?: string;
  spine?: string;
  files?: Record<string, string | Uint8Array>;
}

const CONTAINER = (path: string) =>
  `<?xml version="1.0"?><container xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="${path}" media-type="application/oebps-package+xml"/></rootfiles></container>`;

function epub(p: Parts): Uint8Array {
  const opfPath = p.opfPath ?? "OEBPS/content.opf";
  const opf = `<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">${p.metadata ?? "<dc:title>书</dc:title>"}</metadata>
<manifest>${p.items ?? ""}</manifest><spine>${p.spine ?? ""}</spine></package>`;
  const files: Record<string, Uint8Array> = { mimetype: strToU8("application/epub+zip") };
  if (p.container !== null) files["META-INF/container.xml"] = strToU8(p.container ?? CONTAINER(opfPath));
  files[opfPath] = strToU8(opf);
  for (const [name, data] of Object.entries(p.files ?? {})) files[name] = typeof data === "string" ? strToU8(data) : data;
  return zipSync(files);
}

const xhtml = (body: string) =>
  `<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>t</title></head><body>${body}</body></html>`;
const item = (id: string, href: string, type = "application/xhtml+xml", props = "") =>
  `<item id="${id}" href="${href}" media-type="${type}"${props ? ` properties="${props}"` : ""}/>`;
const refs = (...ids: string[]) => ids.map((id) => `<itemref idref="${id}"/>`).join("");
/** Two chapters c1, c2 in OEBPS/text/, and whatever else is given. */
const twoChapters = (c1: string, c2: string, more: Parts = {}): Parts => ({
  ...more,
  items: item("c1", "text/c1.xhtml") + item("c2", "text/c2.xhtml") + (more.items ?? ""),
  spine: refs("c1", "c2"),
  files: { "OEBPS/text/c1.xhtml": xhtml(c1), "OEBPS/text/c2.xhtml": xhtml(c2), ...more.files },
});
const PNG_1x2 = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 1, 0, 0, 0, 2, 8, 6, 0, 0, 0]);

describe("pandoc books", () => {
  it.each(["book.epub", "book-epub2.epub"])("%s: cover first, chapters, pictures and a TOC at the chapters' headings", async (name) => {
    const book = await load(fixture(name));
    expect(book.meta).toMatchObject({ title: "山中来信", author: "林远" });
    const blocks = book.getBlocks();
    expect(show(blocks[0])).toBe("img:封面");
    expect(blocks.filter((b) => b.type === "img")).toHaveLength(2);
    const text = blocks.map(show);
    expect(text).toContain("h1:第一章 出发");
    expect(text).toContain("quote:行到水穷处，坐看云起时。");
    const toc = book.rawToc.filter((n) => n.title !== "山中来信");
    expect(toc.map((n) => [n.title, show(blocks[n.blockIndex])])).toEqual([
      ["第一章 出发", "h1:第一章 出发"],
      ["第二章 来信", "h1:第二章 来信"],
    ]);
    const section = toc[0].children[0];
    expect([section.title, show(blocks[section.blockIndex]), show(blocks[section.children[0].blockIndex])]).toEqual(["第一节 山路", "h2:第一节 山路", "h3:小憩"]);
    expect(book.cover?.type).toBe("image/jpeg");
  });

  it("lays the EPUB 3 book out with its TOC on pages", async () => {
    const book = await load(fixture("book.epub"));
    await book.render(0, 400, 600, 1);
    fake.flush();
    expect(book.toc.map((e) => e.title)).toEqual(["第一章 出发", "第二章 来信"]);
    expect(book.toc.every((e) => e.page >= 2)).toBe(true);
  });
});

describe("package and navigation", () => {
  it("reads a book without container.xml from OEBPS/content.opf", async () => {
    const book = await load(epub({ container: null, items: item("c", "c.xhtml"), spine: refs("c"), files: { "OEBPS/c.xhtml": xhtml("<p>正文</p>") } }));
    expect(book.getBlocks().map(show)).toEqual(["p:正文"]);
  });

  it("resolves a navigation document's links relative to its own folder, anchors included", async () => {
    const nav = xhtml(`<nav epub:type="landmarks"><ol><li><a href="../text/c2.xhtml">错</a></li></ol></nav>
      <nav epub:type="toc"><ol><li><a href="../text/c1.xhtml">一</a><ol><li><a href="../text/c1.xhtml#s2">一·二</a></li></ol></li>
      <li><span>二</span><ol><li><a href="../text/c2.xhtml">二·一</a></li></ol></li><li><a href="x.xhtml"> </a><ol><li><a href="y">丢</a></li></ol></li></ol></nav>`);
    const book = await load(
      epub(twoChapters("<h1>一</h1><p>甲</p><section id='s2'><h2>一·二</h2><p>乙</p></section>", "<h1>二</h1>", { items: item("nav", "nav/toc.xhtml", "application/xhtml+xml", "nav"), files: { "OEBPS/nav/toc.xhtml": nav } })),
    );
    expect(tocOf(book.getBlocks() && book.rawToc)).toEqual([["一", 0, [["一·二", 2]]], ["二", 0, [["二·一", 4]]]]);
  });

  it("nests NCX navPoints when there is no navigation document", async () => {
    const point = (title: string, src: string, inner = "") => `<navPoint><navLabel><text>${title}</text></navLabel><content src="${src}"/>${inner}</navPoint>`;
    const ncx = `<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>${point("A", "text/c1.xhtml", point("A1", "text/c1.xhtml#a1", point("A1a", "text/c2.xhtml#a1a")) + point("A2", "missing.xhtml"))}</navMap></ncx>`;
    const book = await load(epub(twoChapters("<p>a</p><p id='a1'>b</p>", "<p id='a1a'>c</p>", { items: item("ncx", "toc.ncx", "application/x-dtbncx+xml"), files: { "OEBPS/toc.ncx": ncx } })));
    expect(tocOf(book.rawToc)).toEqual([["A", 0, [["A1", 1, [["A1a", 2]]], ["A2", 0]]]]);
  });

  it("resolves an id used in two chapters to the later one", async () => {
    const nav = xhtml(`<nav epub:type="toc"><ol><li><a href="text/c1.xhtml#same">x</a></li></ol></nav>`);
    const book = await load(epub(twoChapters("<p id='same'>一</p>", "<p>二</p><p id='same'>三</p>", { items: item("nav", "nav.xhtml", "application/xhtml+xml", "nav"), files: { "OEBPS/nav.xhtml": nav } })));
    expect(tocOf(book.rawToc)).toEqual([["x", 2]]);
  });

  it("reads the metadata: an unmarked ISBN as written, the description cut to 600 characters", async () => {
    const metadata = `<dc:title> 书名 </dc:title><dc:creator>作者</dc:creator><dc:publisher>出版社</dc:publisher>
      <dc:identifier>urn:uuid:1234</dc:identifier><dc:identifier>978-7-111-12345-6</dc:identifier>
      <dc:description>${"长 ".repeat(400)}</dc:description>`;
    const book = await load(epub({ metadata, items: item("c", "c.xhtml"), spine: refs("c"), files: { "OEBPS/c.xhtml": xhtml("<p>x</p>") } }));
    expect(book.meta).toMatchObject({ title: "书名", author: "作者", publisher: "出版社", isbn: "978-7-111-12345-6" });
    expect(book.meta.description).toHaveLength(600);
    const marked = await load(epub({ metadata: `<dc:identifier opf:scheme="isbn">7-111</dc:identifier>`, items: item("c", "c.xhtml"), spine: refs("c"), files: { "OEBPS/c.xhtml": xhtml("<p>x</p>") } }));
    expect(marked.meta.isbn).toBe("7-111");
  });
});

describe("chapters into blocks", () => {
  const one = (body: string, files: Record<string, string | Uint8Array> = {}) =>
    load(epub({ items: item("c", "text/c.xhtml"), spine: refs("c"), files: { "OEBPS/text/c.xhtml": xhtml(body), ...files } }));

  it.each([
    ["body text outside elements", "散字<p>段</p>尾字", ["p:段"]],
    ["a paragraph holding only a picture", "<p><img src='../img/a.png'/></p>", []],
    ["a div holding only a picture", "<div><img src='../img/a.png' alt='图'/></div>", ["img:图"]],
    ["headings h1–h4, h5 as text", "<h1>一</h1><h2>二</h2><h3>三</h3><h4>四</h4><div><h5>五</h5></div>", ["h1:一", "h2:二", "h3:三", "h3:四", "p:五"]],
    ["nested containers keep their paragraphs", "<div><div><p>甲</p><p>乙</p></div></div>", ["p:甲", "p:乙"]],
    ["line breaks, scripts and hidden elements", "<p>上<br/>下<script>x()</script></p><p hidden='hidden'>藏</p><div style='display: none'>藏</div>", ["p:上 下"]],
    ["a missing picture stays as an empty block", "<div><img src='../img/none.png' alt='缺'/></div>", ["img:缺(empty)"]],
    ["a malformed escape skips that picture only", "<div><img src='../img/%E4%B8.png'/></div><p>后文</p>", ["p:后文"]],
  ])("%s", async (_, body, expected) => {
    const book = await one(body, { "OEBPS/img/a.png": PNG_1x2 });
    expect(book.getBlocks().map(show)).toEqual(expected);
  });

  it("decodes each picture once, with its ratio, and leaves an undecodable one empty", async () => {
    decoded.length = 0;
    const book = await one("<div><img src='../img/a.png'/></div><div><img src='../img/a.png'/></div><div><img src='../img/bad.gif'/></div>", {
      "OEBPS/img/a.png": PNG_1x2,
      "OEBPS/img/bad.gif": strToU8("xx"),
    });
    const blocks = book.getBlocks();
    expect(decoded).toEqual(["image/png"]);
    expect(blocks.map((b) => b.type === "img" && [!!b.image, b.ratio])).toEqual([[true, 2], [true, 2], [false, 1]]);
  });

  it("skips a missing spine document and keeps a chapter that is not well-formed XHTML", async () => {
    const book = await load(
      epub({
        items: item("gone", "gone.xhtml") + item("c", "c.xhtml"),
        spine: refs("gone", "c"),
        files: { "OEBPS/c.xhtml": xhtml("<p>甲&nbsp;乙</p><p>丙</p>") },
      }),
    );
    expect(book.getBlocks().map(show)).toEqual(["p:甲 乙", "p:丙"]);
  });

  it("decodes a chapter by its XML declaration", () => {
    const gbk = new Uint8Array([...strToU8('<?xml version="1.0" encoding="GBK"?><p>'), 0xd6, 0xd0, ...strToU8("</p>")]);
    expect(decodeChapter(gbk)).toContain("<p>中</p>");
  });

  it("builds a long book's first chapters before opening and the rest on demand, with its whole TOC at once", async () => {
    // the last chapter names the first chapter's anchor "again" once more: the later chapter wins
    const chapter = (n: number) => `<h1 id="h${n}">第${n}章</h1>` + `<p${n === 0 || n === 19 ? ' id="again"' : ""}>${"字".repeat(1000)}</p>` + `<p>${"字".repeat(1000)}</p>`.repeat(9);
    const ids = Array.from({ length: 20 }, (_, i) => `c${i}`);
    const links = [...ids.map((id, i) => [`${id}.xhtml#h${i}`, `第${i}章`]), ["c0.xhtml#again", "再"]];
    const nav = xhtml(`<nav epub:type="toc"><ol>${links.map(([href, title]) => `<li><a href="${href}">${title}</a></li>`).join("")}</ol></nav>`);
    const files: Record<string, string> = { "OEBPS/nav.xhtml": nav };
    ids.forEach((id, i) => (files[`OEBPS/${id}.xhtml`] = xhtml(chapter(i))));
    const book = await load(epub({ items: item("nav", "nav.xhtml", "application/xhtml+xml", "nav") + ids.map((id) => item(id, `${id}.xhtml`)).join(""), spine: refs(...ids), files }));
    const built = book.blocks.length;
    expect(built).toBeLessThan(60);
    expect(book.rawToc.map((n) => n.title)).toEqual(links.map(([, title]) => title));
    // entries into chapters not built yet point at the start until they are
    expect(book.rawToc.map((n) => n.blockIndex)).toEqual([...ids.map((_, i) => (i * 11 < built ? i * 11 : 0)), 1]);
    expect(book.getBlocks()).toHaveLength(220);
    expect(book.rawToc.map((n) => n.blockIndex)).toEqual([...ids.map((_, i) => i * 11), 19 * 11 + 1]);
  });

  it("reads long chapters in pieces: every block once, in order, and anchors in later pieces found", async () => {
    const chapter = (n: number) => `<h1 id="h${n}">第${n}章</h1>` + Array.from({ length: 40 }, (_, k) => `<p id="c${n}p${k}">${k}${"字".repeat(999)}</p>`).join("");
    const ids = ["c0", "c1", "c2"];
    const nav = xhtml(`<nav epub:type="toc"><ol>${ids.map((id, i) => `<li><a href="${id}.xhtml#c${i}p33">第${i}章</a></li>`).join("")}</ol></nav>`);
    const files: Record<string, string> = { "OEBPS/nav.xhtml": nav };
    ids.forEach((id, i) => (files[`OEBPS/${id}.xhtml`] = xhtml(chapter(i))));
    const book = await load(epub({ items: item("nav", "nav.xhtml", "application/xhtml+xml", "nav") + ids.map((id) => item(id, `${id}.xhtml`)).join(""), spine: refs(...ids), files }));
    const blocks = book.getBlocks();
    expect(blocks.map((b) => (b.type === "img" ? "" : b.text.slice(0, 4)))).toEqual(ids.flatMap((_, i) => [`第${i}章`, ...Array.from({ length: 40 }, (_, k) => `${k}字字字`.slice(0, 4))]));
    expect(book.rawToc.map((n) => n.blockIndex)).toEqual(ids.map((_, i) => i * 41 + 34));
  });
});

describe("files that cannot be read", () => {
  it.each([
    ["not a ZIP", () => strToU8("plain text"), "not-pdf", EPUB_MESSAGES.notZip],
    ["no package document", () => zipSync({ mimetype: strToU8("application/epub+zip") }), "corrupt", EPUB_MESSAGES.noPackage],
    ["an empty package document", () => epub({ container: CONTAINER("a.opf"), opfPath: "b.opf" }), "corrupt", EPUB_MESSAGES.noPackage],
    ["no readable chapter", () => epub({ items: item("c", "c.xhtml"), spine: refs("c") }), "corrupt", EPUB_MESSAGES.noChapters],
    [
      "encrypted chapters",
      () =>
        epub({
          ...twoChapters("<p>x</p>", "<p>y</p>"),
          files: {
            "META-INF/encryption.xml": `<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData><enc:EncryptionMethod Algorithm="http://www.w3.org/2001/04/xmlenc#aes128-cbc"/><enc:CipherData><enc:CipherReference URI="OEBPS/text/c1.xhtml"/></enc:CipherData></enc:EncryptedData></encryption>`,
          },
        }),
      "encrypted",
      EPUB_MESSAGES.drm,
    ],
  ])("%s", async (_, bytes, kind, message) => {
    await expect(load(bytes())).rejects.toMatchObject({ name: "PdfOpenError", kind, message });
  });

  it("opens a book whose only encryption is font obfuscation", async () => {
    const encryption = `<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData><enc:EncryptionMethod Algorithm="http://www.idpf.org/2008/embedding"/><enc:CipherData><enc:CipherReference URI="OEBPS/f.otf"/></enc:CipherData></enc:EncryptedData></encryption>`;
    const book = await load(epub({ items: item("c", "c.xhtml"), spine: refs("c"), files: { "OEBPS/c.xhtml": xhtml("<p>字</p>"), "META-INF/encryption.xml": encryption } }));
    expect(book.getBlocks().map(show)).toEqual(["p:字"]);
  });

  it("passes the archive reader's error on for a broken ZIP", async () => {
    await expect(load(new Uint8Array([0x50, 0x4b, 3, 4, 1, 2, 3]))).rejects.toMatchObject({ name: "ArchiveError" });
  });
});
