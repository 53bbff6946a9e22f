// @vitest-environment jsdom
// Real books made by calibre (fixtures/make-books.sh): MOBI 6, AZW3 (KF8), a book without headings, and a
// DRM-flagged copy.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import { describeDocumentContract } from "../testkit/contract";
import { readMobiHeader, readPalmDb, recordBytes } from "./container";
import { loadMobiBook } from "./MobiBook";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const fixture = (name: string) => new Uint8Array(readFileSync(join(import.meta.dirname, "fixtures", name)));
const decodeImage = async () => {
  throw new Error("图片解码失败");
};
const textOf = (book: Awaited<ReturnType<typeof loadMobiBook>>) => book.blocks.map((b) => (b.type === "img" ? "" : b.text)).join("\n");

describe("calibre books", () => {
  // calibre's MOBI 6 writes headings as big bold text, so its TOC is the EXTH title alone; AZW3 keeps them
  it.each([
    ["book.mobi", [["山中来信", []]]],
    ["book.azw3", [["山中来信", []], ["第一章 出发", ["第一节 山路"]], ["第二章 来信", []]]],
  ])("%s opens with its EXTH title and author and its chapters in order", async (name, toc) => {
    const bytes = fixture(name);
    expect(readMobiHeader(recordBytes(bytes, readPalmDb(bytes), 0)).textEncoding).toBe(65001);
    const book = await loadMobiBook(bytes, decodeImage);
    expect(book.meta).toMatchObject({ title: "山中来信", author: "林远" });
    const text = textOf(book);
    const order = ["第一章 出发", "清晨的雾", "第一节 山路", "行到水穷处", "小憩", "第二章 来信", "最后一段"].map((s) => text.indexOf(s));
    expect(order.every((at, i) => at >= 0 && (i === 0 || at > order[i - 1]))).toBe(true);
    expect(book.rawToc.map((n) => [n.title, n.children.map((c) => c.title)])).toEqual(toc);
  });

  it("gives a book without headings one TOC entry with its EXTH title, still there after layout", async () => {
    const book = await loadMobiBook(fixture("nohead.mobi"), decodeImage);
    expect(book.meta).toMatchObject({ title: "无题札记", author: "佚名" });
    expect(book.rawToc).toEqual([{ title: "无题札记", blockIndex: 0, children: [] }]);
    await book.render(0, 400, 600, 1);
    fake.flush();
    expect(book.toc.map((e) => [e.title, e.page])).toEqual([["无题札记", 1]]);
  });

  it("refuses the DRM-flagged copy", async () => {
    await expect(loadMobiBook(fixture("book-drm.mobi"), decodeImage)).rejects.toMatchObject({ name: "MobiError", kind: "encrypted" });
  });
});

describeDocumentContract("mobi", {
  open: () => loadMobiBook(fixture("nohead.mobi"), decodeImage),
  textBlock: 0,
  imageBlock: -1,
  textOfTextBlock: "这是一本没有标题的小书，只有几段文字。",
});
