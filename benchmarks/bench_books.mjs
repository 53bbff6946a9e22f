// Makes the books of the EPUB and comic benchmarks in a folder (kept when already there):
//   长篇300章.epub  an EPUB 3 of 300 chapters, about 8,000,000 characters of deterministic Chinese prose,
//                   with a navigation document, an NCX and a cover picture;
//   漫画200页.cbz   a comic of 200 JPEG pages of 1200 × 1800 px (eight pictures made by ImageMagick, repeated).
// Usage: node benchmarks/bench_books.mjs <folder> [chapters] [pages]
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { strToU8, zipSync } from "../web/node_modules/fflate/esm/index.mjs";

const [folder, chapters = "300", pages = "200"] = process.argv.slice(2);
if (!folder) throw new Error("usage: bench_books.mjs <folder> [chapters] [pages]");
mkdirSync(folder, { recursive: true });

const WORDS = ("我们 他们 今天 时候 已经 知道 因为 所以 但是 如果 一个 没有 什么 这样 那些 自己 起来 出去 回来 看见 城市 山林 河流 道路 远方 故乡 少年 老人 " +
  "母亲 父亲 朋友 剑客 书生 掌柜 客栈 马车 长街 月光 风雪 慢慢 忽然 终于 仿佛 似乎 一直 立刻 渐渐 轻轻 静静 说道 笑了 点头 转身 沉默 叹气 想起").split(" ");
const PUNCT = ["，", "，", "，", "。", "、", "；", "！", "？"];
let seed = 7;
const rnd = (n) => ((seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) % n);

function paragraph() {
  let p = "";
  const len = 80 + rnd(240);
  while (p.length < len) {
    p += WORDS[rnd(WORDS.length)];
    if (rnd(5) === 0) p += PUNCT[rnd(PUNCT.length)];
  }
  return p + "。";
}

/** Pictures made by ImageMagick: a gradient with a big page label, as JPEG. */
function pictures(count, width, height) {
  const dir = mkdtempSync(join(tmpdir(), "qm-bench-img-"));
  try {
    const colours = ["#884422-#ffeecc", "#224488-#ccddff", "#336633-#ddffcc", "#663366-#ffccee"];
    return Array.from({ length: count }, (_, i) => {
      const out = join(dir, `${i}.jpg`);
      execFileSync("convert", ["-size", `${width}x${height}`, `gradient:${colours[i % colours.length]}`, "-fill", "#000000", "-pointsize", "160", "-gravity", "center", "-annotate", "0", `P${i + 1}`, "-quality", "85", out]);
      return new Uint8Array(readFileSync(out));
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function makeEpub(path, n) {
  const perChapter = Math.round(8_000_000 / n);
  const files = { mimetype: [strToU8("application/epub+zip"), { level: 0 }] };
  files["META-INF/container.xml"] = strToU8(
    '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>',
  );
  const items = [];
  const refs = [];
  const nav = [];
  const points = [];
  let chars = 0;
  for (let c = 1; c <= n; c++) {
    const id = `c${String(c).padStart(3, "0")}`;
    const title = `第${c}章 ${WORDS[rnd(WORDS.length)]}${WORDS[rnd(WORDS.length)]}`;
    const body = [`<h1 id="${id}-h">${title}</h1>`];
    let inChapter = 0;
    while (inChapter < perChapter) {
      const p = paragraph();
      body.push(`<p>${p}</p>`);
      inChapter += p.length;
    }
    chars += inChapter;
    files[`OEBPS/text/${id}.xhtml`] = strToU8(
      `<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE html>\n<html xmlns="http://www.w3.org/1999/xhtml"><head><title>${title}</title><link rel="stylesheet" href="../style.css"/></head><body><section>${body.join("\n")}</section></body></html>`,
    );
    items.push(`<item id="${id}" href="text/${id}.xhtml" media-type="application/xhtml+xml"/>`);
    refs.push(`<itemref idref="${id}"/>`);
    nav.push(`<li><a href="text/${id}.xhtml#${id}-h">${title}</a></li>`);
    points.push(`<navPoint id="np${c}" playOrder="${c}"><navLabel><text>${title}</text></navLabel><content src="text/${id}.xhtml"/></navPoint>`);
  }
  files["OEBPS/images/cover.jpg"] = pictures(1, 600, 800)[0];
  files["OEBPS/style.css"] = strToU8("p { text-indent: 2em; }");
  files["OEBPS/nav.xhtml"] = strToU8(
    `<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>目录</title></head><body><nav epub:type="toc"><ol>${nav.join("")}</ol></nav></body></html>`,
  );
  files["OEBPS/toc.ncx"] = strToU8(`<?xml version="1.0" encoding="utf-8"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1"><navMap>${points.join("")}</navMap></ncx>`);
  files["OEBPS/content.opf"] = strToU8(
    `<?xml version="1.0" encoding="utf-8"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">bench-epub</dc:identifier><dc:title>长篇三百章</dc:title><dc:creator>基准</dc:creator><dc:language>zh-CN</dc:language><meta name="cover" content="cover"/></metadata>` +
      `<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/><item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/><item id="cover" href="images/cover.jpg" media-type="image/jpeg" properties="cover-image"/><item id="css" href="style.css" media-type="text/css"/>${items.join("")}</manifest>` +
      `<spine toc="ncx">${refs.join("")}</spine></package>`,
  );
  writeFileSync(path, zipSync(files, { level: 6 }));
  return chars;
}

function makeCbz(path, n) {
  const pics = pictures(8, 1200, 1800);
  const files = {};
  for (let i = 0; i < n; i++) files[`漫画/${String(i + 1).padStart(3, "0")}.jpg`] = [pics[i % pics.length], { level: 0 }];
  files["ComicInfo.xml"] = strToU8(`<?xml version="1.0"?><ComicInfo><Title>基准漫画</Title><PageCount>${n}</PageCount></ComicInfo>`);
  writeFileSync(path, zipSync(files));
}

const epub = join(folder, "长篇300章.epub");
const cbz = join(folder, "漫画200页.cbz");
if (!existsSync(epub)) makeEpub(epub, Number(chapters));
if (!existsSync(cbz)) makeCbz(cbz, Number(pages));
console.log(JSON.stringify({ epub, cbz }));
