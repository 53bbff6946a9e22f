// @vitest-environment jsdom
// A plain chapter read straight from its markup gives what its parsed document gives (blocks, headings,
// images in order, anchors); markup a document would read otherwise is left to the document.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { strFromU8, unzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import type { BookBlock } from "../types";
import { walkChapterDocument } from "./EpubBook";
import { walkMarkup } from "./markupWalk";
import { chapterPieces } from "./pieces";
import { EPUB_RULES } from "./rules";

const xhtml = (body: string, head = "<title>章</title>") =>
  `<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE html>\n<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head>${head}</head><body>${body}</body></html>`;

/** Everything a reading reports: blocks (images as markers with their source), headings and anchors. */
function read(walk: typeof walkChapterDocument, text: string) {
  const anchors: [string, number][] = [];
  const out = walk(text, (src, alt, blocks: BookBlock[]) => void blocks.push({ type: "img", image: null, ratio: 1, alt: `${alt}|${src}` }), (id, i) => void anchors.push([id, i]));
  return { ...out, anchors };
}
const plain = (text: string) => walkMarkup(text, (src, alt, blocks) => void blocks.push({ type: "img", image: null, ratio: 1, alt: `${alt}|${src}` }), EPUB_RULES, () => {});
const markupReading = (text: string) => read((t, img, id) => walkMarkup(t, img, EPUB_RULES, id)!, text);

describe("reading a plain chapter from its markup", () => {
  const cases: [string, string][] = [
    ["paragraphs and headings", `<h1 id="c1">第一章</h1><p>甲  乙\n丙</p><h2>二</h2><h3>三</h3><h4>四</h4><h5>五</h5><blockquote>引文</blockquote><ul><li>条目</li></ul>`],
    ["references", `<p>&lt;a&gt; &amp; &quot;引&quot; &apos;号&apos; &#20013;&#x6587; &#160;空</p><p><![CDATA[<原样> & 保留]]></p>`],
    ["invisible characters and no-break spaces", `<p>零\u200b宽\u00a0空 格\u00ad</p>`],
    ["containers and loose text", `正文外的字<div id="d"><span>容器</span> <b>文字</b></div><div><div><p id="deep">深处</p></div>尾巴</div><section><p>一</p><p>二</p></section>`],
    ["images", `<p><img src="a.png" alt="段内"/></p><div><img src="b.png" alt="图"/></div><div><img data-src="c.png"/><img src="" data-src="d.png" alt="代"/><img alt="无源"/></div>`],
    ["links", `<p>见<a href="n.xhtml#x">注  一</a><a href="b"> </a><a href="c"></a><a>无目标</a></p><div>容器<span><a href="s">段</a></span></div>`],
    ["removed and skipped elements", `<p>甲<script>var a = 1;</script><style>p { color: red }</style>乙</p><p hidden="hidden">藏</p><div style="display: none"><p>也藏</p></div><p style="color: red">留</p><p>标<title>题</title>尾</p><noscript><p>无</p></noscript>`],
    ["line breaks", `<p>一行<br/>二行<br />三行</p><p><br id="gone"/></p><div>甲<br/>乙</div>`],
    ["ids on containers and empty blocks", `<div id="outer"><p></p><p id="empty">  </p><p id="full">有字</p></div><p id="last">末</p>`],
    ["attributes with white space and references", `<p id="a&amp;b">甲</p><div><img src="x%20y.png" alt="第&#10;一\t图\n说明"/></div><p><a href="q?a=1&amp;b=2">问</a></p>`],
    ["prefixed attributes declared", `<section epub:type="chapter"><p epub:type="x" xml:lang="zh">甲</p></section>`],
    ["comments and processing instructions", `<!-- 注释 --><p>甲<!-- 里 -->乙<?pi 指令?></p>`],
  ];
  it.each(cases)("%s", (_name, body) => {
    const text = xhtml(body);
    expect(plain(text)).not.toBeNull();
    expect(markupReading(text)).toEqual(read(walkChapterDocument, text));
  });

  it("reads each piece of a long chapter as its document does", () => {
    const body = `<section id="s">${Array.from({ length: 60 }, (_, i) => `<p id="p${i}">第${i}段，${"文字".repeat(120)}</p>`).join("\n")}</section>`;
    const pieces = chapterPieces(xhtml(body), 4_000);
    expect(pieces.length).toBeGreaterThan(2);
    for (const piece of pieces) expect(markupReading(piece)).toEqual(read(walkChapterDocument, piece));
  });

  it("reads the chapters of the pandoc fixtures as their documents do", () => {
    for (const name of ["book.epub", "book-epub2.epub"]) {
      const files = unzipSync(new Uint8Array(readFileSync(join(import.meta.dirname, "fixtures", name))));
      const chapters = Object.keys(files).filter((f) => /\.x?html$/.test(f) && !/nav\.xhtml$/.test(f));
      expect(chapters.length).toBeGreaterThan(1);
      for (const f of chapters) {
        const text = strFromU8(files[f]);
        const viaMarkup = plain(text);
        if (viaMarkup) expect(markupReading(text), f).toEqual(read(walkChapterDocument, text));
      }
      expect(chapters.some((f) => plain(strFromU8(files[f])) !== null)).toBe(true);
    }
  });
});

describe("leaving a chapter to its document", () => {
  const cases: [string, string][] = [
    ["an HTML entity", xhtml(`<p>甲&nbsp;乙</p>`)],
    ["a bare ampersand", xhtml(`<p>甲 & 乙</p>`)],
    ["a stray <", xhtml(`<p>1 < 2</p>`)],
    ["an unquoted attribute", xhtml(`<p id=x>甲</p>`)],
    ["an attribute without a value", xhtml(`<p hidden>甲</p>`)],
    ["a duplicate attribute", xhtml(`<p id="a" id="b">甲</p>`)],
    ["an undeclared attribute prefix", xhtml(`<p ops:type="x">甲</p>`)],
    ["a prefixed element", xhtml(`<epub:switch><p>甲</p></epub:switch>`)],
    ["tags that do not nest", xhtml(`<p><b>甲</p></b>`)],
    ["an element left open", xhtml(`<p>甲`)],
    ["a script with markup characters", xhtml(`<p>甲</p>`, `<script>if (a < b && c) {}</script>`)],
    ["a DTD with declarations", `<?xml version="1.0"?><!DOCTYPE html [<!ENTITY x "y">]><html><body><p>&x;</p></body></html>`],
    ["an XML declaration not at the start", ` <?xml version="1.0"?><html><body><p>甲</p></body></html>`],
    ["a lower-case doctype", `<!doctype html><html><body><p>甲</p></body></html>`],
    ["text outside the root", `<html><body><p>甲</p></body></html>尾`],
    ["no body", `<html><div><p>甲</p></div></html>`],
    ["a hidden body", `<html><body hidden="hidden"><p>甲</p></body></html>`],
    ["a reference to a character XML does not allow", xhtml(`<p>&#1;</p>`)],
    ["a comment with a double hyphen", xhtml(`<!-- a -- b --><p>甲</p>`)],
  ];
  it.each(cases)("%s", (_name, text) => {
    expect(plain(text)).toBeNull();
  });
});
