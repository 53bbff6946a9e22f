// The reader's spread and strip views in Chromium over the generated comic (four ImageMagick pages, right
// to left by its ComicInfo.xml): the spread on a wide window and single pages on a narrow one.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { resolve } from "node:path";
import { openEmptyShelf, useServedPage, chooseShelfFiles } from "./harness";

const CBZ = resolve(import.meta.dirname, "..", "formats", "comic", "fixtures", "book.cbz");

interface Probe {
  __qmTest?: {
    reader?: { page: number; pageCount: number; setPage(p: number): void; setSettings(patch: object): void; printComic(o: object): Promise<void> };
  };
}

async function openComic(page: Page) {
  await chooseShelfFiles(page, [CBZ]);
  const card = page.locator('[data-testid="shelf-book"]');
  await card.waitFor();
  await card.click();
  await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 30_000 });
}

const setSettings = (page: Page, patch: object) => page.evaluate((p) => (window as unknown as Probe).__qmTest!.reader!.setSettings(p), patch);
const pageNo = (page: Page) => page.locator(".rd-page-no").textContent();

describe("the reader's spread and strip views in Chromium", () => {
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

  it("shows a comic in double-page mode as a spread at 1200 × 800 and as single pages at 650 × 800", async () => {
    await openComic(page);
    await setSettings(page, { comicMode: "double" });
    await page.waitForSelector(".spread-root[data-phase='idle']");
    expect(await pageNo(page)).toBe("1-2");
    // right to left: the first page on the right half, both halves painted
    const inked = await page.evaluate(() =>
      [".sp-left .sp-canvas", ".sp-right .sp-canvas"].map((sel) => {
        const c = document.querySelector(sel) as HTMLCanvasElement;
        const d = c.getContext("2d")!.getImageData(c.width >> 1, c.height >> 1, 1, 1).data;
        return [d[0], d[1], d[2]];
      }),
    );
    expect(inked[0]).not.toEqual(inked[1]);
    await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => document.querySelector(".rd-page-no")?.textContent === "3-4");
    await page.waitForSelector(".spread-root[data-phase='idle']");
    await page.setViewportSize({ width: 650, height: 800 });
    await page.waitForSelector(".flip-root");
    expect(await page.locator(".spread-root").count()).toBe(0);
    expect(await pageNo(page)).toBe("3");
    expect(problems).toEqual([]);
  });

  it("keeps the strip's position across a reload", async () => {
    await openComic(page);
    await setSettings(page, { comicMode: "strip" });
    await page.waitForSelector(".strip-view .strip-view-page");
    await page.waitForTimeout(1500); // every page decoded and laid out at its own aspect
    const top = await page.evaluate(() => {
      const el = document.querySelector(".strip-view") as HTMLElement;
      el.scrollTop = Math.min(900, el.scrollHeight - el.clientHeight);
      el.dispatchEvent(new Event("scroll"));
      return el.scrollTop;
    });
    expect(top).toBeGreaterThan(100);
    const key = await page.waitForFunction(() => Object.keys(localStorage).find((k) => k.startsWith("qm.comicStrip.")) ?? null);
    const stored = await page.evaluate((k) => localStorage.getItem(k!), await key.jsonValue());
    expect(stored).toBe(String(Math.round(top)));
    await page.waitForTimeout(1000);
    const last = Number(await page.evaluate((k) => localStorage.getItem(k!), await key.jsonValue()));
    await page.reload();
    await page.locator('[data-testid="shelf-book"]').click();
    await page.waitForSelector(".strip-view .strip-view-page");
    await page.waitForFunction((t) => Math.abs((document.querySelector(".strip-view") as HTMLElement).scrollTop - t) < 1, last);
    expect(problems).toEqual([]);
  });

  it("prints a range of comic pages into a print window under the escaped title", async () => {
    await context.addInitScript(() => {
      window.print = () => {
        (window as unknown as { printed: boolean }).printed = true;
      };
    });
    await openComic(page);
    const popupOpened = context.waitForEvent("page");
    await page.evaluate(() => void (window as unknown as Probe).__qmTest!.reader!.printComic({ from: 2, to: 3, quality: "compact" }));
    const popup = await popupOpened;
    await popup.waitForFunction(() => (window as unknown as { printed?: boolean }).printed === true);
    const shown = await popup.evaluate(() => ({
      title: document.title,
      titleHtml: document.querySelector("title")!.innerHTML,
      alts: [...document.querySelectorAll(".cp img")].map((i) => i.getAttribute("alt")),
      loaded: [...document.querySelectorAll(".cp img")].every((i) => (i as HTMLImageElement).naturalWidth > 0),
    }));
    expect(shown.alts).toEqual(["第 2 页", "第 3 页"]);
    expect(shown.title).toMatch(/^《.+》第 2-3 页$/);
    expect(shown.loaded).toBe(true);
    expect(problems).toEqual([]);
  });
});
