// MOBI, AZW3, saved web pages, HTMLZ and DOCX in Chromium: imported through the shelf, each opens in the reader with
// its title and TOC; a DRM-flagged MOBI is refused at import with the DRM advice.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { resolve } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles, PAGE_VIEW, shelfCoverThumb } from "./harness";

const FORMATS = resolve(import.meta.dirname, "..", "formats");
const fixture = (key: string, name: string) => resolve(FORMATS, key, "fixtures", name);

interface TocEntry {
  title: string;
  page: number;
  children: TocEntry[];
}
type ProbeWindow = Window & { __qmTest?: { reader?: { title: string; layoutComplete: boolean; toc(): TocEntry[] } } };

const outline = (toc: TocEntry[]): unknown => toc.map((e) => (e.children.length ? [e.title, outline(e.children)] : e.title));

describe("MOBI, AZW3, HTML, HTMLZ and DOCX books in Chromium", () => {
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

  async function importAndOpen(path: string) {
    await chooseShelfFiles(page, [path]);
    await page.waitForSelector('[data-testid="shelf-book"]');
    await page.click('[data-testid="shelf-book"]');
  }

  const reader = () =>
    page.evaluate(() => {
      const r = (window as ProbeWindow).__qmTest?.reader;
      return r?.layoutComplete ? { title: r.title, toc: r.toc() } : null;
    });

  it.each([
    ["mobi", "book.mobi", "山中来信", ["山中来信"]],
    ["mobi", "book.azw3", "山中来信", ["山中来信", ["第一章 出发", [["第一节 山路", ["小憩"]]]], "第二章 来信"]],
    ["html", "page.html", "湖边散记", [["湖边散记", ["一、黄昏", ["二、夜色", ["补记"]]]]]],
    ["html", "book.htmlz", "山中来信", ["山中来信", ["第一章 出发", [["第一节 山路", ["小憩"]]]], "第二章 来信"]],
    ["docx", "book.docx", "山中来信", ["山中来信", ["第一章 出发", [["第一节 山路", ["小憩"]]]], "第二章 来信"]],
  ])("%s %s opens with its title and TOC", async (key, name, title, toc) => {
    await importAndOpen(fixture(key, name));
    await page.waitForSelector(PAGE_VIEW.firstCanvas);
    await expect.poll(reader, { timeout: 20_000 }).not.toBeNull();
    const r = (await reader())!;
    expect(r.title).toBe(title);
    expect(outline(r.toc)).toEqual(toc);
    expect(r.toc.every((e) => e.page >= 1)).toBe(true);
    expect(problems).toEqual([]);
  });

  it.each([
    [resolve(FORMATS, "fixtures", "pdf", "outline.pdf"), 360, 360],
    [fixture("mobi", "cover.mobi"), 360, 480],
  ])("imports %s with a JPEG cover thumbnail that fits its box", async (path, boxW, boxH) => {
    await chooseShelfFiles(page, [path]);
    const cover = page.locator('[data-testid="shelf-book"] .cover-art.native img');
    // the book keeps its cover as a JPEG data URL; the card shows it through an object URL of its bytes
    const thumb = await shelfCoverThumb(cover);
    expect(thumb.stored).toBe("data:image/jpeg;base64,");
    expect(thumb.shown).toBe("blob:");
    expect(thumb.w).toBeLessThanOrEqual(boxW);
    expect(thumb.h).toBeLessThanOrEqual(boxH);
    expect(Math.max(thumb.w / boxW, thumb.h / boxH)).toBeGreaterThan(0.3);
    expect(problems).toEqual([]);
  });

  it("refuses a DRM-flagged MOBI at import with the DRM advice (logged, no book on the shelf)", async () => {
    await chooseShelfFiles(page, [fixture("mobi", "book-drm.mobi")]);
    const advice = "这个电子书带 DRM 保护（Kindle 商店购买的文件常有）。Quillmar 不解密受保护的文件，请改用无 DRM 的版本。";
    await expect.poll(() => problems.some((t) => t.startsWith("[导入失败/drm] book-drm.mobi") && t.includes(advice)), { timeout: 20_000 }).toBe(true);
    expect(await page.locator('[data-testid="shelf-book"]').count()).toBe(0);
  });
});
