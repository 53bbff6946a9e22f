// @vitest-environment jsdom
// The import's EPUB probe: title and author, and which picture becomes the cover thumbnail.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { strToU8, zipSync } from "fflate";
import { afterEach, describe, expect, it } from "vitest";
import { setPlatform } from "../platform";
import { epubCoverThumbnail, probeEpub } from "./probe";

let restore = () => {};
afterEach(() => restore());

const decodedAs: string[] = [];
function stubPictures() {
  decodedAs.length = 0;
  restore = setPlatform({
    loadImage: async (bytes, mime) => {
      decodedAs.push(`${mime}:${new TextDecoder().decode(bytes)}`);
      return { width: 1000, height: 3000 } as never;
    },
    createCanvas: (w, h) => ({ width: w, height: h, getContext: () => ({ fillRect() {}, drawImage() {} }), toDataURL: () => `data:image/jpeg;${w}x${h}` }) as never,
  });
}

const book = (items: string, meta = "", files: Record<string, string> = {}) =>
  zipSync({
    mimetype: strToU8("application/epub+zip"),
    "META-INF/container.xml": strToU8('<container><rootfiles><rootfile full-path="OPS/book.opf"/></rootfiles></container>'),
    "OPS/book.opf": strToU8(`<package xmlns="http://www.idpf.org/2007/opf"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>题</dc:title><dc:creator>者</dc:creator>${meta}</metadata><manifest>${items}</manifest></package>`),
    ...Object.fromEntries(Object.entries(files).map(([k, v]) => [k, strToU8(v)])),
  });

describe("EPUB import probe", () => {
  it.each([
    ["the item the cover meta names", '<item id="c" href="i/c.jpg" media-type="image/jpeg"/><item id="x" href="i/cover.png" media-type="image/png"/>', '<meta name="COVER" content="c"/>', "image/jpeg:C"],
    ["the item marked cover-image", '<item id="a" href="i/a.png" media-type="image/png" properties="cover-image"/>', "", "image/png:A"],
    ["an unmarked picture named 封面", '<item id="p1" href="i/p.png" media-type="image/png"/><item id="p2" href="i/封面.png" media-type="image/png"/>', "", "image/png:F"],
    ["no cover at all", '<item id="p1" href="i/p.png" media-type="image/png"/>', "", ""],
  ])("takes %s", async (_, items, meta, expected) => {
    stubPictures();
    const cover = await epubCoverThumbnail(book(items, meta, { "OPS/i/c.jpg": "C", "OPS/i/cover.png": "X", "OPS/i/a.png": "A", "OPS/i/p.png": "P", "OPS/i/封面.png": "F" }));
    expect(decodedAs).toEqual(expected ? [expected] : []);
    expect(cover).toBe(expected ? "data:image/jpeg;160x480" : "");
  });

  it("reads title and author; a broken file gives empty values", async () => {
    stubPictures();
    expect(await probeEpub(book(""))).toMatchObject({ ok: true, title: "题", author: "者", cover: "" });
    expect(await probeEpub(new Uint8Array([0x50, 0x4b, 1, 2]))).toMatchObject({ title: "", cover: "" });
    expect(await probeEpub(strToU8("text"))).toMatchObject({ title: "", cover: "" });
  });

  it("makes the pandoc book's cover thumbnail", async () => {
    stubPictures();
    const probe = await probeEpub(readFileSync(join(import.meta.dirname, "fixtures", "book.epub")));
    expect(probe).toMatchObject({ title: "山中来信", author: "林远", cover: "data:image/jpeg;160x480" });
    expect(decodedAs[0]).toMatch(/^image\/jpeg:/);
  });
});
