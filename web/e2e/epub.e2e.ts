// EPUB books in Chromium: imported through the shelf with their cover thumbnail, opened at their first
// page with the TOC of their navigation document, whose entries name the pages of their chapters; and a
// chapter that is not well-formed XHTML keeps its text with Chromium's own XML parser.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import { useServedPage, openEmptyShelf, watchProblems, chooseShelfFiles, spreadLeft, shelfCoverThumb } from "./harness";
import type { FormatsApi } from "./pages/formats/main";

const BOOK = resolve(import.meta.dirname, "..", "formats", "epub", "fixtures", "book.epub");

interface TocEntry {
  title: string;
  page: number;
  children: TocEntry[];
}
interface Probe {
  __qmTest?: {
    reader?: { page: number; pageCount: number; title: string; layoutComplete: boolean; toc(): TocEntry[]; setPage(p: number): void; pageAt(a: { blockIdx: number; offset: number }): number };
  };
}
const outline = (toc: TocEntry[]): unknown => toc.map((e) => (e.children.length ? [e.title, outline(e.children)] : e.title));

describe("EPUB books in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served));
  });
  afterEach(async () => {
    await context?.close();
  });

  it("imports with its cover thumbnail, opens at the cover page, and its TOC entries name their chapters' pages", async () => {
    await chooseShelfFiles(page, [BOOK]);
    const card = page.locator('[data-testid="shelf-book"]');
    const cover = card.locator(".cover-art.native img");
    // the book keeps its cover as a JPEG data URL; the card shows it through an object URL of its bytes
    const thumb = await shelfCoverThumb(cover);
    expect(thumb).toEqual({ stored: "data:image/jpeg;base64,", shown: "blob:", w: 120, h: 160 });

    await card.click();
    await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 30_000 });
    const reader = () =>
      page.evaluate(() => {
        const r = (window as unknown as Probe).__qmTest?.reader;
        return r?.layoutComplete ? { title: r.title, page: r.page, toc: r.toc() } : null;
      });
    await expect.poll(reader, { timeout: 20_000 }).not.toBeNull();
    const r = (await reader())!;
    expect(r.title).toBe("山中来信");
    expect(r.page).toBe(0);
    expect(outline(r.toc)).toEqual([["第一章 出发", [["第一节 山路", ["小憩"]]]], "第二章 来信"]);

    // the cover picture is decoded and painted on the first page (the spread's left page): its middle is
    // neither paper nor ink
    const middle = await page.evaluate(() => {
      const c = document.querySelector(".sp-left .sp-canvas") as HTMLCanvasElement;
      const d = c.getContext("2d")!.getImageData(Math.floor(c.width / 2), Math.floor(c.height / 3), 1, 1).data;
      return [d[0], d[1], d[2]];
    });
    expect(middle[0] - middle[2]).toBeGreaterThan(20);

    // "第二章 来信" is block 13 of the book (cover, title page, first chapter before it)
    const second = r.toc[1];
    const jump = await page.evaluate(async (p) => {
      const hook = (window as unknown as Probe).__qmTest!;
      hook.reader!.setPage(p - 1);
      await new Promise((ok) => setTimeout(ok, 100));
      return { page: hook.reader!.page, pageOfHeading: hook.reader!.pageAt({ blockIdx: 13, offset: 0 }) };
    }, second.page);
    // the spread that holds the chapter's first page
    expect(jump).toEqual({ page: spreadLeft(second.page - 1), pageOfHeading: second.page - 1 });
    expect(problems).toEqual([]);
  });
});

describe("EPUB chapters with Chromium's XML parser", () => {
  const served = useServedPage({ testPage: "formats" });

  it("keeps a chapter with an undeclared entity, and skips a picture whose name has a malformed escape", async () => {
    const page = served.session.page;
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForFunction(() => document.title === "formats ready");
    const entries = unzipSync(readFileSync(BOOK));
    const chapter = strFromU8(entries["EPUB/text/ch002.xhtml"])
      .replace("信纸已经泛黄", "信纸已经&nbsp;泛黄")
      .replace("<p>最后一段", '<div><img src="../media/%E4%B8.png" alt="坏"/></div><p>最后一段');
    entries["EPUB/text/ch002.xhtml"] = strToU8(chapter);
    const bytes = Array.from(zipSync(entries));
    const texts = await page.evaluate(async (raw) => {
      const qm = (window as unknown as { qm: FormatsApi }).qm;
      const doc = await qm.openBookDocument("epub", new Uint8Array(raw));
      return doc.getBlocks!().map((b) => (b.type === "img" ? `img:${b.alt}:${!!b.image}` : b.text));
    }, bytes);
    expect(texts).toContain("信纸已经 泛黄，字迹却依然清楚。");
    expect(texts.at(-1)).toBe("最后一段：他把信折好，放回了怀里。");
    expect(texts.filter((t) => t.startsWith("img:"))).toEqual(["img:封面:true", "img:山路:true"]);
    expect(problems).toEqual([]);
  });
});
