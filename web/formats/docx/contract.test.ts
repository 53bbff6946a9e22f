// @vitest-environment jsdom
// A Word document made by pandoc (fixtures/make-books.sh): Title and Heading 1–3 styles, a picture,
// a block quote, core properties.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { unzipSync } from "fflate";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import { DocxBook, type DocxEntries } from "./DocxBook";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

function entries(): DocxEntries {
  const files = unzipSync(new Uint8Array(readFileSync(join(import.meta.dirname, "fixtures", "book.docx"))));
  return { names: Object.keys(files), bytes: (n) => files[n] };
}
/** PNG size from its header. */
const decodeImage = async (bytes: Uint8Array) => {
  const v = new DataView(bytes.buffer, bytes.byteOffset);
  if (v.getUint32(0) !== 0x89504e47) throw new Error("图片解码失败");
  return { image: {} as CanvasImageSource, width: v.getUint32(16), height: v.getUint32(20) };
};
const resolve = (folder: string, href: string) => [folder, href].filter(Boolean).join("/");
const open = () => DocxBook.fromEntries(entries(), { decodeImage, resolve });

describe("a pandoc DOCX", () => {
  it("maps Title and Heading styles, puts the picture after its paragraph, reads the core properties", async () => {
    const book = await open();
    const shape = book.blocks.map((b) => (b.type === "img" ? `img:${b.ratio}:${b.alt}` : `${b.type}:${b.text.slice(0, 6)}`));
    expect(shape).toEqual([
      "h1:山中来信",
      "p:林远",
      "h1:第一章 出发",
      "p:清晨的雾还没",
      "img:0.5:图片",
      "p:山路",
      "p:他回头看了一",
      "h2:第一节 山路",
      "p:山路弯弯曲曲",
      "p:行到水穷处，",
      "h3:小憩",
      "p:他在树下坐了",
      "h1:第二章 来信",
      "p:信纸已经泛黄",
      "p:ab ab ",
      "p:最后一段：他",
    ]);
    expect(book.meta).toMatchObject({ title: "山中来信", author: "林远" });
    const outline = book.rawToc.map((n) => [n.title, n.children.map((c) => [c.title, c.children.map((g) => g.title)])]);
    expect(outline).toEqual([["山中来信", []], ["第一章 出发", [["第一节 山路", ["小憩"]]]], ["第二章 来信", []]]);
  });
});

describeDocumentContract("docx", { open, textBlock: 1, imageBlock: 4, textOfTextBlock: "林远" });
