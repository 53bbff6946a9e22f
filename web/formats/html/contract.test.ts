// @vitest-environment jsdom
// A saved blog page (fixtures/make-books.sh): UTF-8, and a GBK copy declaring its charset; its picture
// lies in img/ beside it.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import { HtmlBook } from "./HtmlBook";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const dir = join(import.meta.dirname, "fixtures");
const fixture = (name: string) => new Uint8Array(readFileSync(join(dir, name)));
/** PNG size from its header. */
const decodeImage = async (bytes: Uint8Array) => {
  if (bytes[1] !== 0x50) throw new Error("图片解码失败");
  const v = new DataView(bytes.buffer, bytes.byteOffset);
  return { image: {} as CanvasImageSource, width: v.getUint32(16), height: v.getUint32(20) };
};
const readLocal = async (path: string) => new Uint8Array(readFileSync(path));
const openPage = (name: string) => HtmlBook.load(fixture(name), { decodeImage, basePath: join(dir, name), readLocal });
const shape = (book: HtmlBook) => book.blocks.map((b) => (b.type === "img" ? `img:${b.ratio}` : `${b.type}:${b.text.slice(0, 12)}`));

describe("a saved web page", () => {
  it("keeps the article without the page furniture, with its local picture and a marker for the remote one", async () => {
    const book = await openPage("page.html");
    expect(shape(book)).toEqual([
      "h1:湖边散记",
      "p:傍晚的湖面很安静，几只水",
      "img:0.5",
      "h2:一、黄昏",
      "p:太阳落到山后，天边留下一",
      "quote:〔远程图片已拦截〕",
      "h2:二、夜色",
      "p:天黑以后，湖对岸亮起了灯",
      "h3:补记",
      "quote:夜深了，湖水依旧拍着堤岸",
      "p:ab ab ab ab ",
    ]);
    expect(book.meta.title).toBe("湖边散记");
    expect(book.rawToc.map((n) => [n.title, n.children.map((c) => [c.title, c.children.map((g) => g.title)])])).toEqual([
      ["湖边散记", [["一、黄昏", []], ["二、夜色", ["补记"]]]],
    ]);
    expect(book.blocks[7]).toMatchObject({ links: [{ text: "阅读更多", href: "https://example.com/more" }] });
  });

  it("reads the GBK copy by its meta charset into the same blocks", async () => {
    expect(shape(await openPage("page-gbk.html"))).toEqual(shape(await openPage("page.html")));
  });
});

describeDocumentContract("html", {
  open: () => openPage("page.html"),
  textBlock: 1,
  imageBlock: 2,
  textOfTextBlock: "傍晚的湖面很安静，几只水鸟贴着水面飞过。岸边的柳树垂下长长的枝条，风一吹就轻轻摇晃。",
});
