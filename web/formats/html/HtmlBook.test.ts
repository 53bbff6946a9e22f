// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PdfOpenError } from "../pdf/errors";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import type { BookBlock, TocNode } from "../types";
import { declaredEncoding, decodeHtml } from "./decode";
import { isBoilerplate } from "./extract";
import { HtmlBook, pickMainEntry } from "./HtmlBook";
import type { DecodeImage } from "./images";
import { resolveLocalPath } from "./localPath";
import { headingsToc } from "./toc";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

/** Decodes bytes "W×H" (ASCII) into a picture of that size; anything else fails. */
const decodeImage: DecodeImage = async (bytes) => {
  const m = /^(\d+)x(\d+)$/.exec(new TextDecoder().decode(bytes));
  if (!m) throw new Error("图片解码失败");
  return { image: { w: +m[1] } as unknown as CanvasImageSource, width: +m[1], height: +m[2] };
};

const enc = (s: string) => new TextEncoder().encode(s);
const load = (html: string, options: Partial<Parameters<typeof HtmlBook.load>[1]> = {}) =>
  HtmlBook.load(enc(html), { decodeImage, ...options });
const shape = (blocks: BookBlock[]) => blocks.map((b) => (b.type === "img" ? `img:${b.ratio}:${b.alt}` : `${b.type}:${b.text}`));
const long = (word: string, n: number) => Array.from({ length: n }, () => word).join(" ");

describe("boilerplate", () => {
  it.each([
    ["post-share", "", true],
    ["shared-notes", "", false],
    ["", "disqus_thread", true],
    ["Main-Menu", "", true],
    ["header", "load", false],
    ["ad", "", true],
    ["adventure", "", false],
    ["  ", "", false],
    ["has-sidebar", "", true],
  ])("class %j id %j → removed %s", (cls, id, removed) => {
    const el = document.createElement("div");
    if (cls) el.setAttribute("class", cls);
    if (id) el.id = id;
    expect(isBoilerplate(el)).toBe(removed);
  });

  it("removes furniture with its subtree but keeps the page's body even when its class names a word", async () => {
    const book = await load(
      `<html class="menu"><body class="has-sidebar"><div class="post-share"><p>分享到微博</p></div>` +
        `<div class="shared-notes"><p>共享笔记</p></div><p>正文第一段</p><div id="comments"><p>评论</p></div></body></html>`,
    );
    expect(shape(book.blocks)).toEqual(["p:共享笔记", "p:正文第一段"]);
  });

  it("fails with the no-text message when everything is furniture or script", async () => {
    for (const html of ["", "<div class='ad'><p>buy</p></div>", "<body><script>document.write('x')</script></body>"]) {
      const e = await load(html).catch((x) => x);
      expect(e).toBeInstanceOf(PdfOpenError);
      expect(e).toMatchObject({ kind: "corrupt", message: "这个 HTML 没有可提取的正文。空文件、纯脚本动态渲染的页面暂不支持。" });
    }
  });
});

describe("main content", () => {
  it("walks an article holding most of the text", async () => {
    const book = await load(`<body><div><p>${long("nav", 100)}</p></div><article><p>${long("story", 400)}</p></article></body>`);
    expect(book.blocks).toHaveLength(1);
    expect((book.blocks[0] as { text: string }).text.startsWith("story")).toBe(true);
  });

  it("walks the body when the article holds too little of the text", async () => {
    const book = await load(`<body><article><p>tiny story</p></article><div><p>${"长".repeat(5000)}</p></div></body>`);
    expect(shape(book.blocks).map((s) => s.slice(0, 8))).toEqual(["p:tiny s", "p:长长长长长长"]);
  });

  it("picks the longest element of the first selector that qualifies", async () => {
    const book = await load(
      `<body><div class="content"><p>${long("other", 50)}</p></div><main><p>short main</p></main><main><p>${long("main", 100)}</p></main></body>`,
    );
    expect(shape(book.blocks)).toEqual([`p:${long("main", 100)}`]);
  });
});

describe("the block walk", () => {
  it("makes blocks of headings, text blocks, quotes, pre lines and leaf containers", async () => {
    const book = await load(
      `<title> 页面标题 </title><body><h1>第一章</h1><h4>小节</h4><p>甲<br>乙&nbsp;丙\u200b\u00ad</p>` +
        `<blockquote>引文</blockquote><ul><li>条目</li></ul><pre>  line one\n\n    line two\n</pre>` +
        `<div><span>容器</span> <b>文字</b><script>var x</script></div><div><div><p>深处</p></div></div>` +
        `<nav><p>导航</p></nav><p>  </p><table><tr><td>格</td><th>头</th></tr></table></body>`,
    );
    expect(shape(book.blocks)).toEqual([
      "h1:第一章", "h3:小节", "p:甲 乙 丙", "quote:引文", "p:条目", "quote:line one", "quote:line two", "p:容器 文字", "p:深处", "p:格", "p:头",
    ]);
    expect(book.meta.title).toBe("页面标题");
  });

  it("keeps links of a block, dropping blank ones", async () => {
    const book = await load(`<p>see <a href="a.html">A  page</a><a href="b"> </a><a href="c"></a><a>no target</a></p>`);
    expect(book.blocks[0]).toMatchObject({ links: [{ text: "A page", href: "a.html" }, { text: "", href: "c" }, { text: "no target", href: "" }] });
  });

  it("takes the title from the first level-1 heading when the title element is empty", async () => {
    expect((await load(`<title> </title><h2>二</h2><h1>一级标题</h1>`)).meta.title).toBe("一级标题");
  });
});

describe("images", () => {
  const png = `data:image/PNG;base64,${btoa("10x20")}`;
  it.each([
    ["https://example.com/a.png", ["quote:〔远程图片已拦截〕"]],
    ["HTTP://example.com/a.png", ["quote:〔远程图片已拦截〕"]],
    ["//cdn.example.com/a.png", ["quote:〔远程图片已拦截〕"]],
    ["javascript:alert(1)", []],
    [" blob:xyz", []],
    ["data:image/png;base64,@@@", []],
    ["data:text/html;base64,AAAA", []],
    [png, ["img:2:alt"]],
    [`data:image/png;base64,${btoa("broken")}`, ["img:1:alt"]],
    ["img/p.png", []],
  ])("source %j", async (src, expected) => {
    const book = await load(`<p>前</p><img src="${src}" alt="alt"><p>后</p>`);
    expect(shape(book.blocks)).toEqual(["p:前", ...expected, "p:后"]);
  });

  it("uses data-src when there is no src, and decodes one source once for all its blocks", async () => {
    const decode = vi.fn(decodeImage);
    const book = await HtmlBook.load(enc(`<p>x</p><img data-src="${png}"><img src="${png}">`), { decodeImage: decode });
    expect(shape(book.blocks)).toEqual(["p:x", "img:2:", "img:2:"]);
    expect(decode).toHaveBeenCalledTimes(1);
  });

  it("reads images next to a desktop file through the host, only inside the file's folder", async () => {
    const files: Record<string, string> = { "D:/books/img/p.png": "30x15", "D:/other/p.png": "1x1" };
    const readLocal = vi.fn(async (path: string) => {
      if (!(path in files)) throw new Error("path not found");
      return enc(files[path]);
    });
    const html = `<p>x</p><img src="img/p.png"><img src="../other/p.png"><img src="img/missing.png"><img src="./img/p.png?v=2#f">`;
    const book = await load(html, { basePath: "D:\\books\\a.html", readLocal });
    expect(shape(book.blocks)).toEqual(["p:x", "img:0.5:", "img:1:", "img:0.5:"]);
    expect(readLocal.mock.calls.map((c) => c[0]).sort()).toEqual(["D:/books/img/missing.png", "D:/books/img/p.png"]);
  });

  it("decodes many sources in groups of eight, yielding between groups", async () => {
    const imgs = Array.from({ length: 20 }, (_, i) => `<img src="data:image/png;base64,${btoa(`${i + 1}x1`)}">`).join("");
    const yields = vi.spyOn(await import("../platform").then((m) => m.platform()), "yieldToEventLoop");
    const book = await load(`<p>x</p>${imgs}`);
    expect(book.blocks.filter((b) => b.type === "img" && b.image)).toHaveLength(20);
    expect(yields).toHaveBeenCalledTimes(2);
  });
});

describe("local paths", () => {
  it.each([
    ["D:\\books\\a.html", "img/p.png", "D:/books/img/p.png"],
    ["D:\\books\\a.html", "../other/p.png", null],
    ["D:\\books\\a.html", "img/../../books/x.png", "D:/books/x.png"],
    ["/home/u/books/a.html", "img\\p.png", "/home/u/books/img/p.png"],
    ["/home/u/books/a.html", "../../../../etc/passwd", null],
    ["/home/u/books/a.html", "/etc/passwd", "/home/u/books/etc/passwd"],
    ["/home/u/books/a.html", "p%2e%2e/x.png", "/home/u/books/p%2e%2e/x.png"],
    ["/home/u/books/a.html", "#only", null],
    ["a.html", "p.png", null],
  ])("%s + %s → %s", (base, src, expected) => {
    expect(resolveLocalPath(base, src)).toBe(expected);
  });
});

describe("encodings", () => {
  const gbkPage = Uint8Array.from([
    ...enc('<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312"></head><body><p>'),
    0xd6, 0xd0, 0xce, 0xc4, 0xd2, 0xb3, 0xc3, 0xe6, // 中文页面
    ...enc("</p></body></html>"),
  ]);
  it.each([
    ['<meta charset="GBK">', "gbk"],
    ["<meta charset = 'utf-8'>", "utf-8"],
    ['<meta content="text/html; charset=big5" http-equiv="Content-Type">', "big5"],
    ["<meta charset=x-unknown>", null],
    ["<p>no declaration</p>", null],
    [" ".repeat(2100) + '<meta charset="gbk">', null],
  ])("%s → %s", (head, encoding) => {
    expect(declaredEncoding(enc(head))).toBe(encoding);
  });

  it("decodes a GBK page by its declaration, an explicit encoding overriding it", async () => {
    expect(shape((await HtmlBook.load(gbkPage, { decodeImage })).blocks)).toEqual(["p:中文页面"]);
    expect(shape((await HtmlBook.load(gbkPage, { decodeImage, encoding: "auto" })).blocks)).toEqual(["p:中文页面"]);
    expect(decodeHtml(gbkPage, "big5")).not.toContain("中文页面");
    expect(decodeHtml(Uint8Array.from([0xd6, 0xd0, 0xce, 0xc4]))).toBe("中文");
  });
});

describe("table of contents", () => {
  const toc = (levels: [number, string][]) => headingsToc(levels.map(([level, title], blockIndex) => ({ level, title, blockIndex })));
  const titles = (nodes: TocNode[]): unknown => nodes.map((n) => (n.children.length ? [n.title, titles(n.children)] : n.title));
  it.each([
    ["H1 H2 H2 H3", [[1, "一章"], [2, "甲节"], [2, "乙节"], [3, "子目"]], [["一章", ["甲节", ["乙节", ["子目"]]]]]],
    ["H2 then H1", [[2, "二级"], [1, "一级"]], ["二级", "一级"]],
    ["meaningless titles left out", [[1, "1"], [1, "--"], [2, "第一节"], [2, "ab"]], ["第一节", "ab"]],
    ["deep jumps", [[1, "Book"], [4, "deep"], [2, "two"]], [["Book", ["deep", "two"]]]],
  ] as [string, [number, string][], unknown][])("%s", (_, levels, expected) => {
    expect(titles(toc(levels))).toEqual(expected);
  });

  it("keeps heading blocks of titles the TOC leaves out, and the TOC levels", async () => {
    const book = await load(`<h1>1</h1><p>x</p><h5>Chapter five</h5>`);
    expect(shape(book.blocks)).toEqual(["h1:1", "p:x", "h3:Chapter five"]);
    expect(book.rawToc).toEqual([{ title: "Chapter five", blockIndex: 2, level: 5, children: [] }]);
  });
});

describe("HTMLZ main entry", () => {
  it.each([
    [["book/index.html", "index.htm"], "book/index.html"],
    [["a/b.html", "c.htm"], "c.htm"],
    [["__MACOSX/x.html", ".hidden.html", "sub/.git/index.html", "z/Page.HTML"], "z/Page.HTML"],
    [["b.html", "a.html", "ab.html"], "a.html"],
    [["B.html", "a.html"], "a.html"],
    [["style.css", "img/a.png"], null],
  ])("%j → %s", (names, main) => {
    expect(pickMainEntry(names)).toBe(main);
  });
});

describe("HTMLZ books", () => {
  const files: Record<string, string> = {
    "__MACOSX/index.html": "<p>mac</p>",
    "book/index.html": `<title>包</title><p>正文</p><img src="img/a%20b.png"><img src="../top.png"><img src="img/none.png"><img src="%zz.png">`,
    "book/img/a b.png": "8x4",
    "top.png": "2x2",
  };
  const archive = { names: Object.keys(files), bytes: (n: string) => (n in files ? enc(files[n]) : null) };
  const resolve = (folder: string, href: string) => decodeURIComponent([...folder.split("/"), ...href.split("/")].reduce<string[]>((out, s) => (s === ".." ? out.slice(0, -1) : s ? [...out, s] : out), []).join("/"));

  it("opens the main page with pictures from the archive, resolved against its folder", async () => {
    const book = await HtmlBook.fromArchive(archive, { decodeImage, resolve });
    expect(shape(book.blocks)).toEqual(["p:正文", "img:0.5:", "img:1:"]);
    expect(book.meta.title).toBe("包");
  });

  it("fails without a page", async () => {
    const e = await HtmlBook.fromArchive({ names: ["a.css"], bytes: () => null }, { decodeImage, resolve }).catch((x) => x);
    expect(e).toBeInstanceOf(PdfOpenError);
    expect(e).toMatchObject({ kind: "corrupt", message: "HTMLZ 里找不到主 HTML（应包含 index.html 或至少一个 .html 文件）。" });
  });
});
