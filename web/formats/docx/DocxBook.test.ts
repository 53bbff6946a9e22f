// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import type { BookBlock, TocNode } from "../types";
import { DocxBook, docxToc, headingTypeOfStyle, type DocxEntries } from "./DocxBook";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const NS = `xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"`;
const para = (text: string, style?: string, extra = "") =>
  `<w:p>${style ? `<w:pPr><w:pStyle w:val="${style}"/></w:pPr>` : ""}${text ? `<w:r><w:t xml:space="preserve">${text}</w:t></w:r>` : ""}${extra}</w:p>`;
const pic = (id: string) => `<w:r><w:drawing><a:graphic><a:graphicData><a:blip r:embed="${id}"/></a:graphicData></a:graphic></w:drawing></w:r>`;
const RELS = `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rA" Target="media/a.png"/><Relationship Id="rB" Target="media/b.png"/><Relationship Id="rGone" Target="media/gone.png"/>
<Relationship Id="rBad" Target="media/bad.png"/><Relationship Target="media/a.png"/></Relationships>`;

function docx(body: string, extra: Record<string, string> = {}): DocxEntries {
  const files: Record<string, string> = {
    "[Content_Types].xml": "<Types/>",
    "word/document.xml": `<?xml version="1.0"?><w:document ${NS}><w:body>${body}</w:body></w:document>`,
    "word/_rels/document.xml.rels": RELS,
    "word/media/a.png": "40x20",
    "word/media/b.png": "10x30",
    "word/media/bad.png": "junk",
    ...extra,
  };
  const enc = new TextEncoder();
  return { names: Object.keys(files), bytes: (n) => (n in files ? enc.encode(files[n]) : undefined) };
}

/** Pictures "W×H" decode to that size, after a delay that finishes the later ones first. */
let order = 100;
const decodeImage = async (bytes: Uint8Array) => {
  const m = /^(\d+)x(\d+)$/.exec(new TextDecoder().decode(bytes));
  await new Promise((ok) => setTimeout(ok, (order -= 10) > 0 ? order / 10 : 0));
  if (!m) throw new Error("图片解码失败");
  return { image: {} as CanvasImageSource, width: +m[1], height: +m[2] };
};
const resolve = (folder: string, href: string) => [folder, href].filter(Boolean).join("/");
const open = (entries: DocxEntries) => DocxBook.fromEntries(entries, { decodeImage, resolve });
const shape = (blocks: BookBlock[]) => blocks.map((b) => (b.type === "img" ? `img:${b.ratio}` : `${b.type}:${b.text}`));

describe("DOCX paragraphs", () => {
  it.each([
    ["Title", "h1"], ["Subtitle", "h1"], ["Heading1", "h1"], ["heading1Char", "h1"], ["Heading2", "h2"], ["Heading3", "h3"],
    ["Heading4", null], ["Normal", null], ["", null],
  ])("style %s → %s", (style, type) => {
    expect(headingTypeOfStyle(style)).toBe(type);
  });

  it("makes a block per paragraph: headings even when empty, text paragraphs only with text", async () => {
    const book = await open(
      docx(
        para("", "Title") + para("第一章", "Heading1") + para("正文  一\n段") + para("小节", "Heading4") + para("", undefined, "<w:r><w:tab/></w:r>") +
          para("", undefined, "<w:r><w:br/></w:r>") + `<w:tbl><w:tr><w:tc>${para("表格里的段落")}</w:tc></w:tr></w:tbl>`,
      ),
    );
    expect(shape(book.blocks)).toEqual(["h1:", "h1:第一章", "p:正文 一 段", "p:小节", "p:表格里的段落"]);
    expect(book.rawToc.map((n) => n.title)).toEqual(["", "第一章"]);
  });

  it("places pictures after their paragraph in reference order, whatever order they decode in", async () => {
    const book = await open(
      docx(para("甲") + para("乙", undefined, pic("rA") + pic("rB")) + para("", undefined, pic("rB")) + para("丙") + para("", undefined, pic("rGone") + pic("rBad") + pic("rNone")) + para("", undefined, pic("rA"))),
    );
    expect(shape(book.blocks)).toEqual(["p:甲", "p:乙", "img:0.5", "img:3", "img:3", "p:丙", "img:0.5"]);
    expect(book.blocks[2]).toMatchObject({ alt: "图片" });
  });

  it("gives a text box's paragraphs blocks of their own, their text also in the anchoring paragraph", async () => {
    const box = `<w:r><w:pict><w:txbxContent>${para("框内")}</w:txbxContent></w:pict></w:r>`;
    const book = await open(docx(para("锚", undefined, box)));
    expect(shape(book.blocks)).toEqual(["p:锚框内", "p:框内"]);
  });
});

describe("DOCX metadata and TOC", () => {
  const core = `<cp:coreProperties xmlns:cp="x" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title> 书名 </dc:title><dc:creator>作者</dc:creator><dc:creator>次</dc:creator></cp:coreProperties>`;
  it("reads title and author from the core properties, empty without them", async () => {
    expect((await open(docx(para("x"), { "docProps/core.xml": core }))).meta).toMatchObject({ title: "书名", author: "作者", publisher: "" });
    expect((await open(docx(para("x")))).meta).toMatchObject({ title: "", author: "" });
  });

  it("nests h3 under h2 under h1, with a leading h3 at the top", () => {
    const blocks = (["h3", "h1", "h3", "h2", "h3"] as const).map((type, i): BookBlock => ({ type, text: `${type}-${i}` }));
    const titles = (nodes: TocNode[]): unknown => nodes.map((n) => (n.children.length ? [n.title, titles(n.children)] : n.title));
    expect(titles(docxToc(blocks))).toEqual(["h3-0", ["h1-1", ["h3-2", ["h2-3", ["h3-4"]]]]]);
    expect(docxToc(blocks)[0]).not.toHaveProperty("level");
  });
});

describe("DOCX errors", () => {
  it.each([
    ["no word/document.xml", { names: ["a.xml"], bytes: () => new Uint8Array(1) }, "不是有效的 DOCX（缺少 word/document.xml）。"],
    ["ill-formed XML", docx("<w:p><w:r></w:p>"), "DOCX 正文 XML 解析失败。"],
  ])("%s", async (_, entries, message) => {
    const e = await open(entries as DocxEntries).catch((x) => x);
    expect(e).toBeInstanceOf(Error);
    expect(e.name).toBe("Error");
    expect(e.message).toBe(message);
  });
});
