// @vitest-environment jsdom
// Long chapters read in pieces: cuts fall only between elements, inside wrapping elements only where the
// walk reads both halves as containers, every piece is a document of its own, and the pieces' blocks and
// anchors are those of the whole chapter.
import { describe, expect, it } from "vitest";
import { walkBlocks } from "../html/extract";
import { parseChapter } from "./EpubBook";
import { chapterPieces } from "./pieces";
import { EPUB_RULES } from "./rules";

const HEAD = `<?xml version="1.0" encoding="utf-8"?><!DOCTYPE html><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>t</title><style>p > a { color: red }</style></head><body class="c">`;
const TAIL = `</body>\n</html>\n`;

/** Blocks with the anchors they carry, read from the documents one after another. */
function read(docs: string[]) {
  const blocks: string[] = [];
  const anchors: Record<string, number> = {};
  for (const text of docs) {
    const doc = parseChapter(text);
    const at = blocks.length;
    const root = doc.getElementsByTagNameNS("*", "body")[0];
    const out = walkBlocks(root, (src, alt, local) => void local.push({ type: "img", image: null, ratio: 1, alt }), EPUB_RULES, (id, i) => (anchors[id] = at + i));
    blocks.push(...out.blocks.map((b) => (b.type === "img" ? `img:${b.alt}` : `${b.type}:${b.text}`)));
  }
  return { blocks, anchors };
}

const body = [
  `<h1 id="top">第一章</h1>`,
  `<!-- <p>not a paragraph</p> -->`,
  `<div class="sec"><p id="a">一段 <a href="x.xhtml" title="a>b">链接</a></p><div><p>嵌套</p></div></div>`,
  `<script type="text/javascript"><![CDATA[ if (a < b) { x = "<p>"; } ]]></script>`,
  `<img src="p.png" alt="插图"/>`,
  ...Array.from({ length: 60 }, (_, i) => `<p id="p${i}">第${i}段${"文字".repeat(40)}</p>\n`),
  `<blockquote><p>引文</p></blockquote>`,
].join("");

describe("chapterPieces", () => {
  it("leaves short chapters, and chapters whose markup it cannot follow, whole", () => {
    const short = HEAD + "<p>短</p>" + TAIL;
    expect(chapterPieces(short, 100)).toEqual([short]);
    for (const broken of [HEAD + body + "<div>" + TAIL, HEAD + body + "</div>" + TAIL, HEAD + body, `<html><p>${"字".repeat(20000)}</p></html>`])
      expect(chapterPieces(broken, 2000, 0)).toEqual([broken]);
  });

  it("cuts between the body's elements into documents whose blocks and anchors are the chapter's", () => {
    const whole = HEAD + body + TAIL;
    const pieces = chapterPieces(whole, 1500, 0);
    expect(pieces.length).toBeGreaterThan(3);
    for (const p of pieces) {
      expect(p.startsWith(HEAD) && p.endsWith(TAIL)).toBe(true);
      expect(parseChapter(p).getElementsByTagNameNS("*", "parsererror").length).toBe(0);
    }
    expect(pieces.map((p) => p.slice(HEAD.length, p.length - TAIL.length)).join("")).toBe(body);
    expect(read(pieces)).toEqual(read([whole]));
    expect(read(pieces).anchors.p59).toBe(read([whole]).blocks.length - 2);
  });

  const paragraphs = (n: number, from = 0) => Array.from({ length: n }, (_, i) => `<p id="q${from + i}">第${from + i}段${"文字".repeat(40)}</p>\n`).join("");
  it.each([
    ["one section around everything", `<section id="s1" class="c"><h1>章</h1>${paragraphs(60)}</section>`, 4],
    ["nested wrappers", `<div id="outer"><div class="inner"><h2>节</h2>${paragraphs(30)}</div><section>${paragraphs(30, 30)}</section></div>`, 4],
    ["a list", `<ul id="list">${Array.from({ length: 60 }, (_, i) => `<li>第${i}项${"文字".repeat(40)}</li>`).join("")}</ul>`, 4],
    ["a wrapper ending with text that is no block", `<section>${paragraphs(40)}${["尾声一", "尾声二", "尾声三"].map((t) => `<div>${t.repeat(600)}</div>`).join("")}</section>`, 3],
    ["a wrapper starting with text that is no block", `<div><span>开头</span><div>${"开头".repeat(1000)}</div>${paragraphs(40)}</div>`, 3],
    ["a wrapper that may be hidden", `<div style="color: red">${paragraphs(40)}</div>`, 1],
    ["never inside a paragraph or a quote", `<div><p>${"<span>字</span>".repeat(800)}</p><blockquote>${paragraphs(30)}</blockquote></div>`, 2],
  ])("cuts %s only where the pieces read as the chapter", (_, inner, atLeast) => {
    const whole = HEAD + inner + TAIL;
    const pieces = chapterPieces(whole, 1500, 0);
    expect(pieces.length).toBeGreaterThanOrEqual(atLeast);
    if (atLeast <= 2) expect(pieces.length).toBe(atLeast);
    for (const p of pieces) expect(parseChapter(p).getElementsByTagNameNS("*", "parsererror").length).toBe(0);
    expect(read(pieces)).toEqual(read([whole]));
  });
});
