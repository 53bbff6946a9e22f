import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { openEmptyShelf, useServedPage, PAGE_VIEW } from "./harness";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { startFakeCatalogue, type FakeCatalogue } from "../discover/store/fakeCatalogue";

const EPUB = readFileSync(resolve(import.meta.dirname, "..", "formats", "epub", "fixtures", "book.epub"));

const SHOTS = process.env.QM_SHOTS_DIR;
const shot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` });
};

/** Points every catalogue and the relay at the fake before the page's own scripts run. */
const endpointsScript = (origin: string) => ({
  content: `localStorage.setItem("qm.store.endpoints", ${JSON.stringify(
    JSON.stringify({ gutendex: origin, openLibrary: origin, openLibraryCovers: origin, relay: origin + "/relay", gutenberg: origin + "/pg", wikisource: origin + "/ws" }),
  )});`,
});

// a 1 × 1 PNG
const PIXEL = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");

const TEXT = "第一章 瓦尔登湖\n\n我到林中去，因为我希望从容地生活。\n\n第二章 经济\n\n" + "湖水清澈见底。".repeat(40);

describe("the bookstore in Chromium against a loopback catalogue", () => {
  const served = useServedPage();
  let fake: FakeCatalogue;
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeAll(async () => {
    fake = await startFakeCatalogue((url) => {
      const book = (id: number, title: string, downloads: number, formats: Record<string, string>) => ({
        id, title, authors: [{ name: "Thoreau, Henry David" }], languages: ["zh"], download_count: downloads, formats,
      });
      if (url.pathname === "/books/" && url.searchParams.get("sort") === "download_count")
        return { json: { next: null, results: [book(1, "Less Read", 10, {}), book(2, "Most Read (Illustrated)", 999999, { "image/jpeg": fake.origin + "/covers/2.png" })] } };
      if (url.pathname === "/books/" && url.searchParams.get("search") === "瓦尔登")
        // the direct address answers 404: the file comes through the relay
        return { json: { next: null, results: [book(205, "瓦尔登湖", 4321, { "text/plain; charset=utf-8": fake.origin + "/files/205.txt" })] } };
      if (url.pathname === "/books/" && url.searchParams.get("search") === "epub")
        return { json: { next: null, results: [book(7, "电子书样本", 1, { "application/epub+zip": fake.origin + "/files/7.epub", "text/plain": fake.origin + "/files/7.txt" })] } };
      if (url.pathname === "/files/7.epub") return { body: EPUB, type: "application/epub+zip" };
      if (url.pathname === "/search.json") return { json: { docs: [] } };
      if (url.pathname === "/covers/2.png") return { body: PIXEL, type: "image/png" };
      if (url.pathname === "/relay/raw" && url.searchParams.get("url") === fake.origin + "/files/205.txt")
        return { body: TEXT, type: "text/plain; charset=utf-8" };
      return undefined;
    });
  });
  afterAll(async () => fake?.close());
  afterEach(async () => context?.close());

  it("lists the top books, searches, downloads a book through the relay, and shows it on the shelf", async () => {
    ({ context, page, problems } = await openEmptyShelf(served, endpointsScript(fake.origin)));
    await page.click('[data-testid="nav-store"]');
    const cards = page.locator('[data-testid="store-card"]');
    await expect.poll(() => cards.count()).toBe(2);
    expect(await cards.locator("h3").allTextContents()).toEqual(["Most Read", "Less Read"]);
    expect(await cards.first().locator(".store-meta").textContent()).toBe("下载 999,999");
    // a cover arrives as bytes and shows from a blob address (the policy admits no remote images)
    await expect.poll(() => cards.first().locator("img.store-cover").getAttribute("src")).toMatch(/^blob:/);
    expect(await cards.nth(1).locator(".store-cover-ph").textContent()).toBe("L");
    // the classics' chips belong to their own source
    await page.click('[data-testid="store-source-wikisource"]');
    await expect.poll(() => cards.count()).toBe(24);
    await shot(page, "store-classics");

    await page.fill('[data-testid="nav-search"]', "瓦尔登");
    await page.press('[data-testid="nav-search"]', "Enter");
    await expect.poll(() => cards.locator("h3").allTextContents()).toEqual(["瓦尔登湖"]);
    await shot(page, "store-search");
    expect(fake.requests).toContain("/books/?search=" + encodeURIComponent("瓦尔登"));
    expect(fake.requests).toContain("/search.json?q=" + encodeURIComponent("瓦尔登") + "&limit=24");

    await cards.first().locator("button", { hasText: "下载并导入" }).click();
    // the imported book opens in the reader; back on the shelf it is listed
    await page.waitForSelector(PAGE_VIEW.any);
    expect(fake.requests).toEqual(expect.arrayContaining(["/files/205.txt", "/relay/raw?url=" + encodeURIComponent(fake.origin + "/files/205.txt")]));
    await page.keyboard.press("Escape");
    await page.waitForSelector('[data-testid="shelf-book"][data-book-title="瓦尔登湖"]');
    await shot(page, "store-imported-shelf");
    // only the refused direct download may show in the console
    expect(problems.filter((p) => !/404/.test(p))).toEqual([]);
  });

  it("prefers the EPUB file, imports it as EPUB and opens it", async () => {
    ({ context, page, problems } = await openEmptyShelf(served, endpointsScript(fake.origin)));
    await page.click('[data-testid="nav-store"]');
    await page.fill('[data-testid="nav-search"]', "epub");
    await page.press('[data-testid="nav-search"]', "Enter");
    const cards = page.locator('[data-testid="store-card"]');
    await expect.poll(() => cards.locator("h3").allTextContents()).toEqual(["电子书样本"]);
    await cards.first().locator("button", { hasText: "下载并导入" }).click();
    await page.waitForSelector(PAGE_VIEW.any);
    expect(fake.requests).toContain("/files/7.epub");
    expect(fake.requests).not.toContain("/files/7.txt");
    await page.keyboard.press("Escape");
    const shelfBook = page.locator('[data-testid="shelf-book"]');
    await expect.poll(() => shelfBook.count()).toBe(1);
    expect(await shelfBook.first().locator(".cg-badge, .veil-fmt").first().textContent()).toBe("EPUB");
    expect(problems).toEqual([]);
  });
});

describe("reading statistics and the share plaza in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  afterEach(async () => context?.close());

  it("shows the seeded days, streak, completion and keywords", async () => {
    let page: Page;
    let problems: string[];
    ({ context, page, problems } = await openEmptyShelf(served));
    await page.evaluate(() => {
      type Repo = {
        upsertBook(b: unknown): void;
        setProgress(p: unknown): void;
        addReadingSession(s: unknown): void;
        addMark(m: unknown): void;
      };
      const repo = (window as unknown as { __qmTest: { repo: Repo } }).__qmTest.repo;
      const now = new Date();
      const at = (daysBack: number, h: number, m = 0) => new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysBack, h, m).getTime();
      const book = (id: string, title: string, lastReadAt: number) => ({
        id, title, author: "", format: "txt", size: 1, pageCount: 10, cover: null, addedAt: 1, lastReadAt, sourceRef: id,
      });
      repo.upsertBook(book("b1", "边城", at(0, 0, 5)));
      repo.upsertBook(book("b2", "呐喊", at(2, 10)));
      repo.setProgress({ bookId: "b1", page: 9, ratio: 1, updatedAt: 1 });
      repo.setProgress({ bookId: "b2", page: 2, ratio: 0.3, updatedAt: 1 });
      // 50 minutes today, 20 yesterday (from 23:50), 5 two days ago: a streak of three
      repo.addReadingSession({ bookId: "b1", startedAt: at(0, 0, 5), durationSec: 3000 });
      repo.addReadingSession({ bookId: "b1", startedAt: at(1, 23, 50), durationSec: 1200 });
      repo.addReadingSession({ bookId: "b2", startedAt: at(2, 10), durationSec: 300 });
      for (let i = 0; i < 3; i++)
        repo.addMark({ id: "m" + i, bookId: "b1", blockIdx: i, start: 0, end: 2, text: "渡船", color: i ? "yellow" : "blue", note: i ? "读书笔记" : "", createdAt: i + 1 });
    });
    await page.click('[data-testid="nav-toolbox"]');
    await page.click('[data-testid="toolbox-stats"]');
    await page.waitForSelector('[data-testid="stats"]');
    expect(await page.getAttribute('[data-testid="nav-shelf"]', "aria-current")).toBe("page");
    expect(await page.locator(".heat-cell").count()).toBe(30);
    const levels = await page.locator(".heat-cell").evaluateAll((els) => els.slice(-3).map((e) => e.className));
    expect(levels).toEqual(["heat-cell lvl-1", "heat-cell lvl-2", "heat-cell lvl-3"]);
    expect(await page.locator(".bar-fill").last().getAttribute("style")).toContain("height: 100%");
    expect(await page.textContent(".stat-foot")).toBe("近 30 天累计 75 分钟 · 日均 2.5 分钟");
    const cell = (label: string) => page.locator(".ops-cell", { hasText: label }).locator(".ops-value").textContent();
    expect(await cell("连续阅读")).toBe("3 天");
    expect(await cell("读完")).toBe("1 / 2 本");
    expect(await cell("标注")).toBe("3 条");
    expect(await page.locator(".comp-title").allTextContents()).toEqual(["呐喊", "边城"]);
    expect(await page.locator(".kw").allTextContents()).toEqual(["读书", "笔记", "渡船"]);
    expect(await page.locator(".ns-row b").last().textContent()).toBe("蓝 1 · 黄 2");
    expect(await page.locator(".recent-chip").allTextContents()).toEqual(["边城", "呐喊"]);
    await shot(page, "stats");
    await page.click(".stats-back");
    await page.waitForSelector('.app-shell[data-view="shelf"]');
    expect(problems).toEqual([]);
  });

  it("shows the plaza's sample cards once and publishes a review card", async () => {
    let page: Page;
    let problems: string[];
    ({ context, page, problems } = await openEmptyShelf(served));
    await page.click('[data-testid="nav-plaza"]');
    const cards = page.locator('[data-testid="plaza-card"]');
    await expect.poll(() => cards.count()).toBe(6);
    await shot(page, "plaza");
    await page.click('[data-testid="plaza-share"]');
    await page.click('[data-testid="plaza-menu"] >> text=分享读书');
    await page.fill(".share-composer textarea", "这周读得很开心");
    await shot(page, "plaza-composer");
    await page.click('[data-testid="share-publish"]');
    await expect.poll(() => cards.count()).toBe(1);
    expect(await cards.first().locator(".plaza-book").textContent()).toBe("在读《我的读书随想》");
    await page.click('[data-testid="plaza-share"]');
    await page.click('[data-testid="plaza-menu-mine"]');
    await expect.poll(() => cards.count()).toBe(7);
    expect(problems).toEqual([]);
  });
});
