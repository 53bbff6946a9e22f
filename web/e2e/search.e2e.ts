// Search and contents in Chromium: a TXT novel is searched, a hit opens the page its text is drawn on with
// the hit tinted on the overlay, Enter moves to the next hit, and a chapter opens from the contents; a PDF
// is searched and opens an outline chapter the same way.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles, PAGE_VIEW, spreadLeft } from "./harness";
import { makeNovel } from "./pages/formats/novel";

const OUTLINE_PDF = join(resolve(import.meta.dirname, "..", "formats", "fixtures", "pdf"), "outline.pdf");

interface ReaderProbe {
  page: number;
  pageCount: number;
  layoutComplete: boolean;
  toc(): { title: string; page: number; children: unknown[] }[];
  lineAtPage(p: number): { blockIdx: number; offset: number } | null;
}
type ProbeWindow = Window & { __qmTest?: { reader?: ReaderProbe } };

let dir = "";
let novel = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-search-"));
  novel = join(dir, "长夜.txt");
  writeFileSync(novel, makeNovel(60_000, 12));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("search and contents in the reader", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  afterEach(async () => {
    await context?.close();
  });

  async function open(file: string) {
    ({ context, page, problems } = await openEmptyShelf(served, () => localStorage.setItem("qm.flip.speed.v2", "100")));
    await chooseShelfFiles(page, [file]);
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(PAGE_VIEW.firstCanvas);
    await page.waitForSelector(PAGE_VIEW.idle);
    await expect.poll(() => page.evaluate(() => (window as ProbeWindow).__qmTest?.reader?.layoutComplete ?? false), { timeout: 20_000 }).toBe(true);
  }

  /** With QM_SHOTS=<folder>, screenshots to look at. */
  const shot = async (name: string) => {
    if (process.env.QM_SHOTS) await page.screenshot({ path: join(process.env.QM_SHOTS, `search-${name}.png`) });
  };
  const shown = () => page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.page);
  const idle = () => page.waitForSelector(PAGE_VIEW.idle);
  /** Pixels of the shown pages' overlays (one, or two in a spread) tinted in the search hit's orange. */
  const orangePixels = () =>
    page.$$eval(".flip-overlay, .sp-half .sp-overlay", (cs) => {
      let n = 0;
      for (const c of cs) {
        const canvas = c as HTMLCanvasElement;
        const { data } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
        for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 60 && data[i] > 200 && data[i + 1] > 90 && data[i + 1] < 170 && data[i + 2] < 90) n++;
      }
      return n;
    });

  async function searchFor(q: string) {
    await page.click(".rd-search-toggle");
    const input = page.locator(".search-input");
    expect(await input.evaluate((el) => el === document.activeElement)).toBe(true);
    await input.fill(q);
    await expect.poll(() => page.textContent(".search-status"), { timeout: 20_000 }).toMatch(/^共 \d+ 条结果$/);
  }

  it("searches a flow book, jumps to hits, and opens a chapter from the contents", async () => {
    await open(novel);
    // the window is in the dock band: the contents start open beside the page
    expect(await page.locator(".toc-panel").count()).toBe(1);

    await searchFor("quillMAR");
    const count = Number((await page.textContent(".search-status"))!.match(/\d+/)![0]);
    expect(count).toBeGreaterThan(2);
    const items = page.locator(".search-hits li.mark-item.c-blue");
    expect(await items.count()).toBe(Math.min(100, count));
    expect(await page.locator(".search-hits .hit-keyword").first().textContent()).toBe("Quillmar");

    // the second hit: the page that draws its text, tinted on the overlay, and the panel closed
    const listed = Number((await items.nth(1).locator(".bm-page").textContent())!.slice(2)) - 1;
    await items.nth(1).click();
    expect(await page.locator(".search-panel").count()).toBe(0);
    await idle();
    // the window shows two pages: the spread that holds the hit
    expect(await page.locator(".spread-root").count()).toBe(1);
    const first = await shown();
    expect(first).toBeGreaterThanOrEqual(spreadLeft(listed));
    await expect.poll(orangePixels, { timeout: 5000 }).toBeGreaterThan(20);
    await shot("hit");

    // Enter in the query field goes to the next hit, which lies at or after this one
    await page.click(".rd-search-toggle");
    await expect.poll(() => page.textContent(".search-status"), { timeout: 20_000 }).toMatch(/^共 \d+ 条结果$/);
    await page.press(".search-input", "Enter");
    // the panel closes with the jump's render, which a busy machine may not have made yet
    await expect.poll(() => page.locator(".search-panel").count(), { timeout: 5000 }).toBe(0);
    await idle();
    expect(await shown()).toBeGreaterThanOrEqual(first);

    // Escape in an open search panel closes it and drops the hit, and the reader stays open
    await page.click(".rd-search-toggle");
    await page.keyboard.press("Escape");
    expect(await page.locator(".search-panel").count()).toBe(0);
    expect(await page.locator(".reader").count()).toBe(1);
    await expect.poll(orangePixels, { timeout: 5000 }).toBe(0);

    // a chapter from the contents: its first page, whose first line is the chapter's heading
    const toc = await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.toc());
    const chapter = toc[6];
    await page.click(`.toc-title:text-is("${chapter.title}")`);
    await idle();
    expect(await shown()).toBe(spreadLeft(chapter.page - 1));
    expect(await page.locator(".toc-title.active").textContent()).toBe(chapter.title);
    expect(await page.locator(".toc-panel").count()).toBe(1);
    await shot("toc");
    expect(problems).toEqual([]);
  });

  it("searches a PDF and opens an outline chapter", async () => {
    await open(OUTLINE_PDF);
    await searchFor("JOURNEY");
    expect(await page.locator(".search-hits li").count()).toBe(1);
    await page.locator(".search-hits li button").click();
    await idle();
    expect(await shown()).toBe(0);
    await expect.poll(orangePixels, { timeout: 5000 }).toBeGreaterThan(20);

    await page.click('.toc-fold[title="折叠子目录"] >> nth=0');
    expect(await page.locator('.toc-title:text-is("1.1 河边")').count()).toBe(0);
    await page.click('.toc-title:text-is("第二章 远方的城")');
    await idle();
    expect(await shown()).toBe(3);
    expect(problems).toEqual([]);
  });
});
