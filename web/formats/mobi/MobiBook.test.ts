// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import { MobiError } from "./errors";
import { loadMobiBook } from "./MobiBook";
import { buildMobi, utf8 } from "./testkit";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const decodeImage = async () => {
  throw new Error("图片解码失败");
};

describe("loading a MOBI book", () => {
  it("hands the text to the HTML loader; EXTH metadata replaces the page's", async () => {
    const html = "<html><head><title>Page title</title></head><body><h1>第一章</h1><p>正文</p><mbp:pagebreak/><h2>第二节</h2><p>更多</p></body></html>";
    const bytes = buildMobi({
      textRecords: [utf8(html.slice(0, 40)), utf8(html.slice(40))],
      exth: [{ type: 503, data: "书名" }, { type: 100, data: "作者" }, { type: 101, data: "" }],
    });
    const book = await loadMobiBook(bytes, decodeImage);
    expect(book.blocks.map((b) => b.type === "img" ? "img" : b.text)).toEqual(["第一章", "正文", "第二节", "更多"]);
    expect(book.meta).toMatchObject({ title: "书名", author: "作者", publisher: "" });
    expect(book.rawToc.map((n) => [n.title, n.children.map((c) => c.title)])).toEqual([["第一章", ["第二节"]]]);
  });

  it("gives a book without headings one TOC entry titled from EXTH, still there after layout", async () => {
    const bytes = buildMobi({ textRecords: [utf8("<p>只有正文。</p><p>第二段。</p>")], exth: [{ type: 503, data: "无标题书" }] });
    const book = await loadMobiBook(bytes, decodeImage);
    expect(book.rawToc).toEqual([{ title: "无标题书", blockIndex: 0, children: [] }]);
    await book.render(0, 400, 600, 1);
    fake.flush();
    expect(book.toc.map((e) => [e.title, e.page])).toEqual([["无标题书", 1]]);
  });

  it.each([
    ["a file without the container mark", utf8("x".repeat(2000)), "not-mobi", "这个文件不是 MOBI/AZW3（缺少 BOOKMOBI 标识），请确认文件没有损坏或扩展名不对。"],
    ["a book with blank text", buildMobi({ textRecords: [utf8("  \n ")] }), "corrupt", "这个电子书解析不出正文内容（可能是空文件或结构不受支持的变体）。"],
    ["a DRM book", buildMobi({ textRecords: [utf8("<p>x</p>")], encryption: 2 }), "encrypted", "这个电子书带 DRM 保护（Kindle 商店购买的文件常有）。Quillmar 不解密受保护的文件，请改用无 DRM 的版本。"],
  ])("refuses %s", async (_, bytes, kind, message) => {
    const e = await loadMobiBook(bytes, decodeImage).catch((x) => x);
    expect(e).toBeInstanceOf(MobiError);
    expect(e).toMatchObject({ kind, message });
  });
});
