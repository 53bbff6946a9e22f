import { strToU8, zipSync } from "fflate";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { LoadedImage } from "../images";
import { PdfOpenError } from "../pdf/errors";
import { installFakePlatform, type FakePlatform, type RecordingCanvas } from "../testkit/fakes";
import { ComicBook, COMIC_MESSAGES } from "./ComicBook";
import { comicMeta, decodeXmlText, parseComicInfo, parseComicPages } from "./comicInfo";
import { ComicImageCache } from "./imageCache";
import { comicToc, isCoverName, listComicImages, pickComicCover } from "./pages";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

/** A stand-in decoder: the page's bytes say its size as "W×H"; "bad" does not decode. */
function stubDecoder() {
  const calls: string[] = [];
  const decode = async (bytes: Uint8Array): Promise<LoadedImage> => {
    const text = new TextDecoder().decode(bytes);
    calls.push(text);
    const m = /^(\d+)x(\d+)$/.exec(text);
    if (!m) throw new Error("图片解码失败");
    return { width: Number(m[1]), height: Number(m[2]) } as unknown as LoadedImage;
  };
  return { calls, decode };
}

const cbz = (files: Record<string, string>) => zipSync(Object.fromEntries(Object.entries(files).map(([k, v]) => [k, strToU8(v)])));
const comicInfo = (body: string) => `<?xml version="1.0"?><ComicInfo>${body}</ComicInfo>`;

describe("comic pages", () => {
  it.each([
    [["10.jpg", "2.jpg", "1.jpg"], ["1.jpg", "2.jpg", "10.jpg"]],
    [["page10.png", "page2.png"], ["page2.png", "page10.png"]],
    [["__MACOSX/._1.jpg", "a/.hidden.png", "1.jpg", "ComicInfo.xml", "notes.txt", "b/2.WEBP", "3.avif", "4.bmp", "5.gif", "6.jpeg"], ["1.jpg", "3.avif", "4.bmp", "5.gif", "6.jpeg", "b/2.WEBP"]],
    [["B.jpg", "a.jpg", "A.jpg"], ["A.jpg", "a.jpg", "B.jpg"]],
  ])("lists %j as %j", (names, pages) => {
    expect(listComicImages(names)).toEqual(pages);
  });

  it.each([
    ["cover.jpg", true],
    ["dir/!Cover_01.png", true],
    ["front-page.jpg", true],
    ["Folder.jpg", true],
    ["封面 1.jpg", true],
    ["covers.jpg", false],
    ["discover.jpg", false],
    ["001.jpg", false],
  ])("isCoverName(%j) = %s", (name, want) => {
    expect(isCoverName(name)).toBe(want);
  });

  it("picks a FrontCover page first, then the Cover field, then a cover name, else the first page", () => {
    const images = ["001.jpg", "002.jpg", "cover.jpg"];
    expect(pickComicCover(images, { coverFile: "x/002.JPG" }, [{ image: 0, type: "FrontCover" }])).toBe(0);
    expect(pickComicCover(images, { coverFile: "x/002.JPG" }, [{ image: 9, type: "FrontCover" }])).toBe(1);
    expect(pickComicCover(images, {}, [])).toBe(2);
    expect(pickComicCover(["1.jpg"], {}, [])).toBe(0);
    expect(pickComicCover([], {}, [])).toBe(0);
  });

  it("groups 20 pages per TOC entry, with the cover entry when the cover is not first", () => {
    const titles = (n: number, cover = 0) => comicToc(n, cover, []).map((e) => `${e.title}@${e.page}`);
    expect(titles(45)).toEqual(["第 1–20 页@1", "第 21–40 页@21", "第 41–45 页@41"]);
    expect(titles(41)).toEqual(["第 1–20 页@1", "第 21–40 页@21", "第 41 页@41"]);
    expect(titles(2, 1)).toEqual(["封面@2", "第 1–2 页@1"]);
    expect(comicToc(30, 0, [{ image: 12, bookmark: "第二话" }, { image: 3, bookmark: "第一话" }, { image: 99, bookmark: "外" }])).toEqual([
      { title: "第一话", page: 4, children: [] },
      { title: "第二话", page: 13, children: [] },
    ]);
  });
});

describe("ComicInfo", () => {
  it.each([
    ["<Manga>Yes</Manga>", "rtl"],
    ["<Manga>YesAndRightToLeft</Manga>", "rtl"],
    ["<ReadingDirection>LeftToRight</ReadingDirection><Manga>Yes</Manga>", "ltr"],
    ["<ReadingDirection>right-to-left</ReadingDirection>", "rtl"],
    ["<ReadingDirection>RTL</ReadingDirection>", "rtl"],
    ["<Manga>No</Manga>", "ltr"],
    ["", "ltr"],
  ])("%s reads %s", (body, direction) => {
    expect(comicMeta(parseComicInfo(comicInfo(body))).direction).toBe(direction);
  });

  it.each([
    ["<Series>Spirit</Series><Number>3</Number><Title>ignored</Title>", "Spirit #3"],
    ["<Series>Spirit</Series>", "Spirit"],
    ["<Title>Spirit</Title><Volume>2</Volume>", "Spirit 第2卷"],
    ["<Title>Spirit</Title><Volume>II</Volume>", "Spirit II"],
    ["<Title>Spirit</Title>", "Spirit"],
    ["<Number>4</Number>", ""],
  ])("%s is titled %j", (body, title) => {
    expect(comicMeta(parseComicInfo(comicInfo(body))).title).toBe(title);
  });

  it("reads the first element of each name in any case, with CDATA and entities decoded once", () => {
    const info = parseComicInfo(
      comicInfo(
        "<title><![CDATA[A <b>]]> &amp;lt; &#x4E2D;&#25991;</title><Title>second</Title><Writer>a, ,b ,</Writer>" +
          "<Summary>  " + "长".repeat(1000) + "</Summary><Genre>冒险, 科幻</Genre><Tags>科幻,热血</Tags><Publisher> </Publisher>",
      ),
    );
    expect(info.title).toBe("A <b> &lt; 中文");
    expect(info.author).toBe("a, b");
    expect(info.publisher).toBeUndefined();
    const meta = comicMeta(info);
    expect(meta.description).toHaveLength(900);
    expect(meta.tags).toEqual(["冒险", "科幻", "热血"]);
    expect(meta.isbn).toBe("");
    expect(decodeXmlText("&quot;&apos;&gt;&#60;")).toBe(`"'><`);
  });

  it("reads Page elements with a usable Image index", () => {
    const xml = comicInfo(
      '<Pages><Page Image="0" Type="FrontCover"/><Page Image="2.7" Bookmark="第一话"></Page><Page Image="-1"/><Page Image="x"/><Page Type="Story"/></Pages>',
    );
    expect(parseComicPages(xml)).toEqual([{ image: 0, type: "FrontCover" }, { image: 2, bookmark: "第一话" }]);
  });
});

describe("ComicBook", () => {
  it("keeps the chosen cover in its place and drops other cover-named pages", async () => {
    const { decode } = stubDecoder();
    const book = await ComicBook.load(cbz({ "cover.jpg": "300x400", "folder.jpg": "10x10", "001.jpg": "600x800" }), { loadImage: decode });
    expect(book.pages.map((p) => p.name)).toEqual(["001.jpg", "cover.jpg"]);
    expect(book.coverIndex).toBe(1);
    expect(book.toc.map((e) => `${e.title}@${e.page}`)).toEqual(["封面@2", "第 1–2 页@1"]);
    expect(book.getAspect()).toBeCloseTo(0.75);
    // opening decodes only the first page; the cover's thumbnail decodes the cover when the shelf asks
    expect(book.pageAspect(1)).toBeUndefined();
    expect(await book.coverThumbnail()).toMatch(/^data:image\/jpeg;base64,|^$/);
    expect(book.pageAspect(1)).toBeCloseTo(0.75);
    expect(book.pageBytes(0)).toEqual({ bytes: strToU8("600x800"), name: "001.jpg" });
  });

  it("takes its metadata and direction from ComicInfo.xml; the FrontCover page wins over the Cover field", async () => {
    const { decode } = stubDecoder();
    const xml = comicInfo('<Series>S</Series><Number>1</Number><Manga>Yes</Manga><Cover>b.jpg</Cover><Pages><Page Image="2" Type="FrontCover"/></Pages>');
    const book = await ComicBook.load(new Blob([cbz({ "ComicInfo.xml": xml, "a.jpg": "1x1", "b.jpg": "1x1", "c.jpg": "1x1" })]), { loadImage: decode });
    expect(book.meta.title).toBe("S #1");
    expect(book.direction).toBe("rtl");
    expect(book.meta.direction).toBe("rtl");
    expect(book.coverIndex).toBe(2);
    expect(book.kind).toBe("paged");
  });

  it.each([
    ["an empty file", new Uint8Array(0), "corrupt", COMIC_MESSAGES.empty],
    ["a CBR", Uint8Array.from([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00, 0x00]), "not-pdf", COMIC_MESSAGES.rar],
    ["text named .cbz", strToU8("just some text"), "corrupt", COMIC_MESSAGES.notZip],
    ["a broken ZIP", strToU8("PK\x03\x04 broken"), "corrupt", COMIC_MESSAGES.unzipFailed("不是有效的 ZIP 压缩包（找不到文件目录）。")],
    ["an empty ZIP", zipSync({}), "corrupt", COMIC_MESSAGES.noEntries],
    ["a ZIP of only ComicInfo.xml", cbz({ "ComicInfo.xml": comicInfo("<Title>t</Title>") }), "corrupt", COMIC_MESSAGES.noImages],
  ])("refuses %s with its message", async (_label, bytes, kind, message) => {
    const err = await ComicBook.load(bytes, { loadImage: stubDecoder().decode }).catch((e) => e);
    expect(err).toBeInstanceOf(PdfOpenError);
    expect([err.kind, err.message]).toEqual([kind, message]);
  });

  it("paints the page fitted and centred with the page number, and the failure text for a bad page", async () => {
    const { decode } = stubDecoder();
    const book = await ComicBook.load(cbz({ "1.jpg": "200x100", "2.jpg": "bad" }), { loadImage: decode });
    const page = (await book.render(0, 400, 600, 2, { theme: "night" })) as unknown as RecordingCanvas;
    expect([page.width, page.height]).toEqual([800, 1200]);
    const draw = page.calls.find((c) => c.op === "drawImage")!;
    expect(draw.args.slice(1)).toEqual([0, 200, 400, 200]);
    expect(page.calls.find((c) => c.op === "strokeRect")?.args).toEqual([-0.5, 199.5, 401, 201]);
    expect(page.calls.filter((c) => c.op === "fillText").map((c) => c.args[0])).toEqual(["1 / 2"]);
    const bad = (await book.render(1, 150, 200, 1)) as unknown as RecordingCanvas;
    expect(bad.calls.filter((c) => c.op === "fillText").map((c) => c.args[0])).toEqual(["第 2 页图片无法解码"]);
    const none = (await book.render(7, 300, 400, 1)) as unknown as RecordingCanvas;
    expect(none.calls.filter((c) => c.op === "fillText").map((c) => c.args[0])).toEqual(["（空页）", "8 / 2"]);
    expect(await book.search("x")).toEqual([]);
    expect([book.pageOfBlock(-2), book.pageOfBlock(99), book.pageOfMark({ blockIdx: 1, start: 0, end: 0 })]).toEqual([0, 1, 1]);
  });
});

describe("the generated CBZ", () => {
  it("opens with its ComicInfo metadata, natural page order and its cover first", async () => {
    const { readFileSync } = await import("node:fs");
    const bytes = new Uint8Array(readFileSync(new URL("./fixtures/book.cbz", import.meta.url)));
    const book = await ComicBook.load(bytes, { loadImage: async () => ({ width: 120, height: 160 }) as unknown as LoadedImage });
    expect(book.pages.map((p) => [p.name, p.media])).toEqual([
      ["cover.jpg", "image/jpeg"],
      ["page1.jpg", "image/jpeg"],
      ["page2.png", "image/png"],
      ["page10.jpg", "image/jpeg"],
    ]);
    expect(book.meta).toMatchObject({ title: "星海 #3", author: "甲, 乙", description: "一部关于星海的漫画。", tags: ["科幻"], direction: "rtl", volume: "3" });
    expect(book.toc).toEqual([{ title: "第 1–4 页", page: 1, children: [] }]);
  });
});

describe("comic image cache", () => {
  const sized = (w: number, h: number) => ({ width: w, height: h }) as unknown as LoadedImage;

  it("stays within 60,000,000 pixels, dropping the least recently used page but never the latest", async () => {
    const cache = new ComicImageCache(async (p) => (p === 9 ? sized(10_000, 7_000) : sized(5_000, 5_000)), () => 10);
    for (const p of [0, 1, 2]) await cache.ensure(p);
    expect(cache.totalPixels).toBe(50_000_000); // 25 Mpx each: the third pushed the first out
    expect(cache.peek(0)).toBeUndefined();
    await cache.ensure(1); // now the most recent
    await cache.ensure(3);
    expect([cache.peek(1), cache.peek(2), cache.peek(3)].map(Boolean)).toEqual([true, false, true]);
    await cache.ensure(9); // 70 Mpx alone: kept by itself
    expect(cache.totalPixels).toBe(70_000_000);
    expect(cache.peek(9)).toBeDefined();
  });

  it("decodes a page once however many ask at the same time, and caches nothing for a failure", async () => {
    let decodes = 0;
    const cache = new ComicImageCache(async (p) => {
      decodes++;
      if (p === 2) throw new Error("图片解码失败");
      return sized(10, 10);
    }, () => 3);
    const [a, b] = await Promise.all([cache.ensure(0), cache.ensure(0)]);
    expect(a).toBe(b);
    expect(decodes).toBe(1);
    expect(await cache.ensure(2)).toBeNull();
    expect(await cache.ensure(5)).toBeNull();
    cache.prefetch(1);
    await cache.ensure(1);
    expect(decodes).toBe(4); // 0, 2, then 1 and 2 again by the prefetch (2 failed before, so it is retried)
  });
});
