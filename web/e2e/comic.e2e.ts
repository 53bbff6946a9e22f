// A comic from the generator (ImageMagick pages and a ComicInfo.xml in a CBZ) in Chromium: the import makes
// its cover thumbnail for the shelf, and the reader opens it with real decoding and its reading direction.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { openEmptyShelf, useServedPage, chooseShelfFiles, shelfCoverThumb } from "./harness";

const CBZ = resolve(import.meta.dirname, "..", "formats", "comic", "fixtures", "book.cbz");

interface Probe {
  __qmTest?: { reader?: { page: number; pageCount: number; setPage(p: number): void } };
}

describe("comic books in Chromium", () => {
  const served = useServedPage();
  let problems: string[];
  let context: BrowserContext;
  let page: Page;

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served));
  });
  afterEach(async () => {
    await context?.close();
  });

  it("imports a CBZ with its cover thumbnail, and reads it right to left as its ComicInfo says", async () => {
    await chooseShelfFiles(page, [CBZ]);
    const card = page.locator('[data-testid="shelf-book"]');
    await card.waitFor();
    const cover = card.locator(".cover-art.native img");
    // the book keeps its cover as a JPEG data URL; the card shows it through an object URL of its bytes
    const thumb = await shelfCoverThumb(cover);
    expect(thumb).toEqual({ stored: "data:image/jpeg;base64,", shown: "blob:", w: 120, h: 160 });

    await card.click();
    await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 30_000 });
    await page.getByText("已按 ComicInfo.xml 切换为「从右向左」（日漫）阅读").waitFor();
    const reader = await page.evaluate(() => {
      const r = (window as unknown as Probe).__qmTest!.reader!;
      return { page: r.page, pageCount: r.pageCount };
    });
    expect(reader).toEqual({ page: 0, pageCount: 4 });
    // the page is the cover's purple, fitted into the page box
    const purple = await page.evaluate(() => {
      const canvases = [...document.querySelectorAll("canvas")].filter((c) => c.width > 100);
      return canvases.some((c) => {
        const d = c.getContext("2d")!.getImageData(c.width >> 1, c.height >> 1, 1, 1).data;
        return Math.abs(d[0] - 0x8e) < 12 && Math.abs(d[1] - 0x44) < 12 && Math.abs(d[2] - 0xad) < 12;
      });
    });
    expect(purple).toBe(true);
    expect(problems).toEqual([]);
  });

  it("the settings drawer offers a comic's export block, and the cover export saves a picture", async () => {
    await chooseShelfFiles(page, [CBZ]);
    await page.locator('[data-testid="shelf-book"]').click();
    await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 30_000 });
    await page.click(".rd-settings-toggle");
    const block = page.locator(".rd-settings .rd-export");
    await block.waitFor();
    for (const label of ["导出封面图", "导出 PDF", "全书", "当前页", "自定义", "压缩", "原图"]) expect(await block.getByText(label, { exact: true }).count()).toBe(1);
    expect(await page.locator('.rd-settings input[aria-label="字号"]').count()).toBe(0);

    const download = page.waitForEvent("download");
    await block.getByText("导出封面图").click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/-封面\.(jpg|jpeg|png)$/);
    const bytes = readFileSync((await file.path())!);
    // the picture decodes in the page to a real size
    const size = await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = "data:image/*;base64," + b64;
      await img.decode();
      return { w: img.naturalWidth, h: img.naturalHeight };
    }, bytes.toString("base64"));
    expect(size.w).toBeGreaterThan(0);
    expect(size.h).toBeGreaterThan(size.w);
    expect(problems).toEqual([]);
  });
});
