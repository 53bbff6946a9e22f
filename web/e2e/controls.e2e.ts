// Reader controls in Chromium: the settings drawer relays the text out at the same place, a theme repaints
// without a new layout, focus mode and its peek, the shortcuts card, and Escape closing one layer at a time.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles, shotIntoPage, type ShotPixels } from "./harness";
import { makeNovel } from "./pages/formats/novel";

interface ReaderProbe {
  page: number;
  pageCount: number;
  applied: string | null;
  layoutComplete: boolean;
  lineAtPage(p: number): { blockIdx: number; offset: number } | null;
  pageOfLine(a: { blockIdx: number; offset: number }): number;
  setPage(p: number): void;
}
type ProbeWindow = Window & { __qmTest?: { reader?: ReaderProbe } };

let dir = "";
let novel = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-controls-"));
  novel = join(dir, "长夜.txt");
  writeFileSync(novel, makeNovel(60_000, 12));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("reader controls in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served, () => localStorage.setItem("qm.flip.speed.v2", "100")));
    await chooseShelfFiles(page, [novel]);
    await page.waitForSelector('[data-testid="shelf-book"]');
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(".sp-left .sp-canvas");
    await idle();
    await expect.poll(async () => (await probe())?.layoutComplete, { timeout: 20_000 }).toBe(true);
  });
  afterEach(async () => {
    await context?.close();
  });

  const probe = () =>
    page.evaluate(() => {
      const r = (window as ProbeWindow).__qmTest?.reader;
      return r ? { page: r.page, pageCount: r.pageCount, applied: r.applied, layoutComplete: r.layoutComplete } : null;
    });
  const label = () => page.textContent(".rd-page-no");
  // the 1200 × 800 window shows the text book as a two-page spread
  const idle = () => page.waitForSelector('.spread-root[data-phase="idle"]');

  it("the drawer's font size relays the text out at the same place; a theme repaints without a new layout", async () => {
    await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setPage(6));
    await expect.poll(label, { timeout: 5000 }).toBe("7-8");
    await idle();
    const before = (await probe())!;
    const anchor = await page.evaluate((p) => (window as ProbeWindow).__qmTest!.reader!.lineAtPage(p), before.page);

    await page.click(".rd-settings-toggle");
    await page.waitForSelector(".rd-settings");
    await page.locator('.rd-settings input[aria-label="字号"]').fill("22");
    expect(await page.textContent(".rd-settings")).toContain("字号 22px");
    await expect.poll(async () => (await probe())!.applied, { timeout: 10_000 }).not.toBe(before.applied);
    await idle();
    const after = (await probe())!;
    expect(after.pageCount).toBeGreaterThan(before.pageCount);
    // the line that began the left page is still in view: on one of the spread's two pages
    const shown = await page.evaluate((a) => (window as ProbeWindow).__qmTest!.reader!.pageOfLine(a!), anchor);
    expect(after.page % 2).toBe(0);
    expect([after.page, after.page + 1]).toContain(shown);

    // a theme swatch: the new colours, the same layout
    await page.click('.rd-settings .af-swatch[title="极夜灰"]');
    await expect.poll(() => page.getAttribute(".reader", "data-theme")).toBe("midnight");
    expect((await probe())!.applied).toBe(after.applied);
    expect(problems).toEqual([]);
  });

  it("F enters focus mode; resting at the top brings the bar back; Escape closes one layer at a time", async () => {
    await page.keyboard.press("f");
    await page.waitForSelector(".reader.focus");
    await expect.poll(() => page.$eval(".rd-top-wrap", (e) => getComputedStyle(e).opacity)).toBe("0");
    await page.mouse.move(600, 300);
    await page.mouse.move(600, 3);
    await page.waitForSelector(".rd-top-wrap.peek", { timeout: 5000 });
    await page.mouse.move(600, 200);
    await expect.poll(() => page.locator(".rd-top-wrap.peek").count()).toBe(0);

    // "?" opens the card over focus mode; Escape leaves focus mode first, then closes the card
    await page.keyboard.press("?");
    await page.waitForSelector(".kb-card");
    expect(await page.textContent(".kb-card")).toContain("快捷键速查");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".reader.focus").count()).toBe(0);
    expect(await page.locator(".kb-card").count()).toBe(1);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".kb-card").count()).toBe(0);

    // in the search field F is typed, "?" opens the card instead
    await page.click(".rd-search-toggle");
    const field = page.locator(".search-panel input").first();
    await field.click();
    await page.keyboard.press("f");
    await page.keyboard.press("?");
    expect(await field.inputValue()).toBe("f");
    expect(await page.locator(".reader.focus").count()).toBe(0);
    await page.waitForSelector(".kb-card");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".kb-card").count()).toBe(0);
    expect(await page.locator(".search-panel").count()).toBe(1);

    // settings over search: the drawer goes first, then the search panel, then the reader
    await page.click(".rd-settings-toggle");
    await page.waitForSelector(".rd-settings");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".rd-settings").count()).toBe(0);
    expect(await page.locator(".search-panel").count()).toBe(1);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".search-panel").count()).toBe(0);
    expect(await page.locator(".reader").count()).toBe(1);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".reader").count()).toBe(0);
    expect(problems).toEqual([]);
  });

  it("the paper grain lies over the page whenever the theme or the desk is e-ink, focus mode included", async () => {
    // a strip of the page's blank left margin (past the spine's shade): one flat colour, unless the grain lies over it
    const marginNoise = async () => {
      await page.waitForSelector('.flip-root[data-phase="idle"]');
      const box = (await page.locator(".flip-stage").boundingBox())!;
      await shotIntoPage(page, await page.screenshot({ clip: { x: box.x + 16, y: box.y + box.height * 0.3, width: 40, height: 160 } }));
      return page.evaluate(() => {
        const d = (window as unknown as ShotPixels).__shot.data;
        let sum = 0;
        let sq = 0;
        for (let i = 0; i < d.length; i += 4) {
          sum += d[i + 1];
          sq += d[i + 1] * d[i + 1];
        }
        const n = d.length / 4;
        return Math.sqrt(sq / n - (sum / n) ** 2);
      });
    };
    const grain = () => page.$eval(".rd-main", (e) => getComputedStyle(e, "::after").backgroundImage.includes("feTurbulence"));
    const swatch = (row: string, title: string) => page.click(`.rd-settings .af-row:has(> .af-label:text-is("${row}")) .af-swatch[title="${title}"]`);

    // the grain is measured on one page's blank margin, away from a spread's spine and edge shades
    await page.evaluate(() => (window as unknown as { __qmTest: { reader: { setSettings(p: object): void } } }).__qmTest.reader.setSettings({ doublePage: false }));
    // the defaults: a parchment page on the e-ink desk
    expect([await page.getAttribute(".reader", "data-theme"), await page.getAttribute(".reader", "data-bg")]).toEqual(["parchment", "eink"]);
    expect(await grain()).toBe(true);
    expect(await marginNoise()).toBeGreaterThan(0.3);

    await page.click(".rd-settings-toggle");
    await page.waitForSelector(".rd-settings");
    await swatch("阅读背景（黑 / 水墨屏）", "黑");
    await expect.poll(() => page.getAttribute(".reader", "data-bg")).toBe("black");
    expect(await grain()).toBe(false);
    expect(await marginNoise()).toBeLessThan(0.2);
    // the desk is the black of the swatch
    expect(await page.$eval(".reader", (e) => getComputedStyle(e).backgroundColor)).toBe("rgb(11, 11, 13)");

    await swatch("阅读主题 / 背景", "水墨屏");
    await expect.poll(() => page.getAttribute(".reader", "data-theme")).toBe("eink");
    expect(await grain()).toBe(true);

    await swatch("阅读主题 / 背景", "羊皮纸");
    await expect.poll(grain).toBe(false);
    await page.keyboard.press("Escape");
    await page.keyboard.press("f");
    await page.waitForSelector(".reader.focus");
    expect(await grain()).toBe(true);
    expect(await page.$eval(".reader", (e) => getComputedStyle(e).backgroundColor)).toBe("rgb(231, 231, 224)");
    expect(await marginNoise()).toBeGreaterThan(0.3);
    expect(problems).toEqual([]);
  });
});
