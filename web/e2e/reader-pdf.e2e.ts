// A PDF in the app's reader in Chromium: imported through the shelf, its pages paint, dark mode recolours
// the paper, and the text mode reflows the book and brings the reader back to the same PDF page. In text mode
// the book reads like a text book: "单双页" decides whether two pages show, as far as the page area is wide.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { join, resolve } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles, spreadLeft } from "./harness";

const PDFS = resolve(import.meta.dirname, "..", "formats", "fixtures", "pdf");
const NOVEL = join(PDFS, "novel.pdf");
const SCAN = join(PDFS, "scanned.pdf");

interface ReaderProbe {
  page: number;
  pageCount: number;
  setSettings(patch: Record<string, unknown>): void;
  setPage(p: number): void;
  pageOfLine(anchor: { blockIdx: number; offset: number }): number;
}
type ProbeWindow = Window & { __qmTest?: { reader?: ReaderProbe } };

describe("a PDF in the reader", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served, () => localStorage.setItem("qm.flip.speed.v2", "100")));
    await chooseShelfFiles(page, [NOVEL]);
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector('.flip-root[data-phase="idle"] .flip-front canvas');
  });
  afterEach(async () => {
    await context?.close();
  });

  const probe = () => page.evaluate(() => ({ page: (window as ProbeWindow).__qmTest!.reader!.page, count: (window as ProbeWindow).__qmTest!.reader!.pageCount }));
  const corner = () =>
    page.$eval(".flip-front canvas", (c) => Array.from((c as HTMLCanvasElement).getContext("2d")!.getImageData(2, 2, 1, 1).data.slice(0, 3)));

  it("paints its pages and recolours them dark", async () => {
    expect(await probe()).toEqual({ page: 0, count: 24 });
    expect(await page.textContent(".rd-title-main")).toBe("远行记");
    expect(await corner()).toEqual([255, 255, 255]);
    await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setSettings({ pdfDarkMode: "on" }));
    await expect.poll(corner, { timeout: 10_000 }).toEqual([43, 41, 38]);
    expect(problems).toEqual([]);
  });

  it("lays its first page out beside its outline, and shows the scan badge that a PDF learns after that page", async () => {
    // the outline is read before the first layout: at 1200 wide its panel is there from the first paint
    const titles = page.locator(".toc-panel .toc-title");
    expect(await titles.count()).toBeGreaterThan(2);
    expect(await titles.nth(0).textContent()).toBe("第1章 远行之天");
    await titles.nth(1).click();
    await expect.poll(async () => (await probe()).page).toBe(2);

    // a scan whose flag was not stored at import is found out while it opens: the badge follows
    await page.click(".rd-back");
    await chooseShelfFiles(page, [SCAN]);
    await expect.poll(() => page.locator('[data-testid="shelf-book"]').count(), { timeout: 20_000 }).toBe(2);
    const flags = () => page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("qm.scan.")).map((k) => localStorage.getItem(k)));
    await expect.poll(flags, { timeout: 20_000 }).toContain("1");
    await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("qm.scan.")).forEach((k) => localStorage.removeItem(k)));
    await page.locator('[data-testid="shelf-book"]', { hasText: "scanned" }).click();
    await page.locator(".rd-top .scan-badge").waitFor();
    await expect.poll(flags).toEqual(["1"]);
    expect(problems).toEqual([]);
  });

  it("switches to text mode and back at the same page", async () => {
    const button = page.locator(".rd-text-mode");
    expect(await button.textContent()).toBe("文本");
    await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setPage(11));
    await expect.poll(async () => (await probe()).page).toBe(11);
    await button.click();
    await expect.poll(() => page.textContent(".reader-toast"), { timeout: 20_000 }).toMatch(/^已重排为文本：\d+ 页，可自由调整字号与主题$/);
    expect(await button.getAttribute("class")).toContain("on");
    expect(await button.textContent()).toBe("原版面");
    const text = await probe();
    expect(text.count).toBeGreaterThan(24);
    expect(await page.textContent(".rd-title-sub")).toContain(`24 页 · 重排 ${text.count} 页`);
    // the reflowed pages shown, two in the 1200 × 800 window, hold the one where PDF page 12's text (block 11)
    // begins
    const start = await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.pageOfLine({ blockIdx: 11, offset: 0 }));
    expect(spreadLeft(start)).toBe(text.page);
    await page.waitForSelector('.spread-root[data-phase="idle"] .sp-left .sp-canvas');
    await button.click();
    await expect.poll(() => page.textContent(".reader-toast")).toBe("已切回原始版面");
    await expect.poll(probe).toEqual({ page: 11, count: 24 });
    expect(await button.textContent()).toBe("文本");
    expect(problems).toEqual([]);
  });

  it("in text mode shows two pages by 单双页 while the page area is 700 wide, and says so in the drawer when it is not", async () => {
    await page.locator(".rd-text-mode").click();
    await expect.poll(() => page.textContent(".reader-toast"), { timeout: 20_000 }).toMatch(/^已重排为文本/);
    // "单双页" is on (the default) and "PDF 模式" is single: the spread follows "单双页"
    await page.waitForSelector('.spread-root[data-phase="idle"]');
    await page.click(".rd-settings-toggle");
    const drawer = page.locator(".rd-settings");
    await drawer.waitFor();
    const text = () => drawer.textContent();
    expect(await text()).toContain("单双页");
    expect(await text()).not.toContain("PDF 模式");
    expect(await text()).not.toContain("屏幕偏窄，双页会回落单页。");

    // a window too narrow for two pages: one page, and the hint
    await page.setViewportSize({ width: 650, height: 800 });
    await page.waitForSelector(".flip-root");
    expect(await page.locator(".spread-root").count()).toBe(0);
    await expect.poll(text).toContain("屏幕偏窄，双页会回落单页。");

    // wide again: two pages; "单页" chosen: one page and no hint
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.waitForSelector(".spread-root");
    await expect.poll(text).not.toContain("屏幕偏窄，双页会回落单页。");
    await drawer.locator('.af-row:has(.af-label:text-is("单双页")) button:text-is("单页")').click();
    await page.waitForSelector(".flip-root");
    expect(await page.locator(".spread-root").count()).toBe(0);
    expect(await text()).not.toContain("屏幕偏窄，双页会回落单页。");
    expect(problems).toEqual([]);
  });
});
