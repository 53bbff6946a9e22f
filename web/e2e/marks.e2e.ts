// Highlights and notes in Chromium: text selected by dragging over a TXT page becomes a highlight drawn on
// the page's overlay, stays across a reload, and is listed, annotated, recoloured and deleted in the marks panel.
// The 1200 × 800 window shows the book as a two-page spread; the marks are made on its left page.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles } from "./harness";
import { makeNovel } from "./pages/formats/novel";
import { createFakeCloud } from "../sync/fakeCloud";

type ProbeWindow = Window & { __qmTest?: { reader?: { layoutComplete: boolean; applied: string | null } } };

let dir = "";
let novel = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-marks-"));
  novel = join(dir, "夜航.txt");
  writeFileSync(novel, makeNovel(20_000, 4));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** Bands of rows with ink on the left page's canvas, in CSS pixels of the page, with their inked x extent. */
function inkRows(page: Page) {
  return page.$eval(".sp-left .sp-canvas", (c) => {
    const canvas = c as HTMLCanvasElement;
    const ratio = canvas.width / canvas.getBoundingClientRect().width;
    const { data, width, height } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
    const bg = [data[8], data[9], data[10]];
    const bands: { top: number; bottom: number; left: number; right: number }[] = [];
    let band: (typeof bands)[number] | null = null;
    for (let y = 0; y < height; y++) {
      let left = -1;
      let right = -1;
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 4;
        if (Math.abs(data[i] - bg[0]) + Math.abs(data[i + 1] - bg[1]) + Math.abs(data[i + 2] - bg[2]) > 90) {
          if (left < 0) left = x;
          right = x;
        }
      }
      if (left >= 0) {
        if (!band) bands.push((band = { top: y, bottom: y, left, right }));
        band.bottom = y;
        band.left = Math.min(band.left, left);
        band.right = Math.max(band.right, right);
      } else band = null;
    }
    return bands.filter((b) => b.bottom - b.top >= 6).map((b) => ({ top: b.top / ratio, bottom: b.bottom / ratio, left: b.left / ratio, right: b.right / ratio }));
  });
}

/** The overlay's colour at a point of the page (CSS pixels), with its alpha. */
function overlayAt(page: Page, x: number, y: number) {
  return page.$eval(
    ".sp-left .sp-overlay",
    (c, [x, y]) => {
      const canvas = c as HTMLCanvasElement;
      const ratio = canvas.width / canvas.getBoundingClientRect().width;
      return [...canvas.getContext("2d")!.getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data];
    },
    [x, y] as const,
  );
}

const yellowish = ([r, g, b, a]: number[]) => a > 60 && r > 200 && g > 150 && b < 140;
const greenish = ([r, g, b, a]: number[]) => a > 60 && g > r && g > b;

describe("highlights and notes in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served));
    await chooseShelfFiles(page, [novel]);
    await page.waitForSelector('[data-testid="shelf-book"]');
  });
  afterEach(async () => {
    await context?.close();
  });

  async function openBook() {
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector('.spread-root[data-phase="idle"][data-select="on"]');
    await expect.poll(() => page.evaluate(() => (window as ProbeWindow).__qmTest?.reader?.layoutComplete), { timeout: 20_000 }).toBe(true);
  }

  /** Drags over part of the ink of band `n` and returns the selected stretch in page CSS pixels. */
  async function selectInRow(n: number, from = 0.1, to = 0.5) {
    const stage = (await page.locator(".sp-left .sp-canvas").boundingBox())!;
    const band = (await inkRows(page))[n];
    const y = (band.top + band.bottom) / 2;
    const x0 = band.left + (band.right - band.left) * from;
    const x1 = band.left + (band.right - band.left) * to;
    await page.mouse.move(stage.x + x0, stage.y + y);
    await page.mouse.down();
    await page.mouse.move(stage.x + x1, stage.y + y, { steps: 10 });
    await page.mouse.up();
    await page.waitForSelector(".sel-toolbar");
    return { x: (x0 + x1) / 2, y };
  }

  it("highlights a dragged selection, keeps it across a reload, and lists it in the marks panel", async () => {
    await openBook();
    const at = await selectInRow(2);
    // the selection is drawn on the overlay, not into the page
    await expect.poll(async () => (await overlayAt(page, at.x, at.y))[2] > 150).toBe(true);
    await page.click(".sel-toolbar >> text=划线");
    await expect.poll(() => page.locator(".sel-toolbar").count()).toBe(0);
    expect(await page.textContent(".rd-mk-toggle .rd-count")).toBe("1");
    await expect.poll(async () => yellowish(await overlayAt(page, at.x, at.y))).toBe(true);

    // hold "划线": the palette opens and the release makes nothing; green from the palette
    const second = await selectInRow(4);
    await page.hover(".sel-toolbar .sel-mark");
    await page.mouse.down();
    await page.waitForSelector(".sel-palette");
    if (process.env.QM_SHOTS) await page.screenshot({ path: process.env.QM_SHOTS + "/marks-palette.png" });
    await page.mouse.up();
    expect(await page.textContent(".rd-mk-toggle .rd-count")).toBe("1");
    await page.click(".sel-palette [title='绿色高亮']");
    await expect.poll(async () => greenish(await overlayAt(page, second.x, second.y))).toBe(true);
    expect(await page.textContent(".rd-mk-toggle .rd-count")).toBe("2");

    await page.waitForTimeout(800);
    await page.reload();
    await openBook();
    await expect.poll(async () => yellowish(await overlayAt(page, at.x, at.y)), { timeout: 5000 }).toBe(true);
    expect(greenish(await overlayAt(page, second.x, second.y))).toBe(true);

    await page.click(".rd-mk-toggle");
    if (process.env.QM_SHOTS) await page.screenshot({ path: process.env.QM_SHOTS + "/marks-panel.png" });
    expect(await page.textContent(".mk-panel .mk-title")).toBe("标注 · 2");
    expect(await page.locator(".mk-panel .mark-item.c-yellow").count()).toBe(1);
    expect(await page.locator(".mk-panel .mark-item.c-green").count()).toBe(1);
    expect(await page.textContent(".mk-panel .mark-item.c-yellow .mk-page")).toBe("P 1");
    // signed out: no theme grouping and no quote cards
    expect(await page.locator(".mk-themes, .mk-card").count()).toBe(0);

    // a note written, edited, then the mark deleted
    await page.click(".mark-item.c-yellow >> text=写笔记");
    await page.fill(".note-input", "第一条想法");
    await page.keyboard.press("Control+Enter");
    await expect.poll(() => page.textContent(".mark-item.c-yellow .mark-note")).toBe("第一条想法");
    expect(await page.textContent(".mk-summary")).toContain("笔记 1 条");
    await page.click(".mark-item.c-yellow >> text=编辑笔记");
    expect(await page.inputValue(".note-input")).toBe("第一条想法");
    await page.fill(".note-input", "改过的想法");
    await page.click(".note-dialog >> text=保存");
    await expect.poll(() => page.textContent(".mark-item.c-yellow .mark-note")).toBe("改过的想法");
    await page.click(".mark-item.c-yellow >> text=删除");
    await expect.poll(() => page.locator(".mk-panel .mark-item").count()).toBe(1);
    expect(await page.textContent(".rd-mk-toggle .rd-count")).toBe("1");
    // the panel narrowed the spread's pages; closed, it gives their width back and the book is laid out as
    // when the marks were made
    const narrow = await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.applied);
    await page.click(".mk-close");
    await expect.poll(() => page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.applied), { timeout: 10_000 }).not.toBe(narrow);
    await page.waitForSelector('.spread-root[data-phase="idle"]');
    await expect.poll(async () => greenish(await overlayAt(page, second.x, second.y)), { timeout: 5000 }).toBe(true);
    await expect.poll(async () => yellowish(await overlayAt(page, at.x, at.y))).toBe(false);
    expect(greenish(await overlayAt(page, second.x, second.y))).toBe(true);
    expect(problems).toEqual([]);
  });

  it("the marks panel's summary shows the book's reading time from its stored sessions", async () => {
    // an hour and a bit read before, in two sessions, and another book's time that does not count
    await page.evaluate(() => {
      const repo = (window as unknown as { __qmTest: { repo: QmRepo } }).__qmTest.repo;
      const id = repo.listBooks()[0].id;
      repo.addReadingSession({ bookId: id, startedAt: Date.now() - 7_200_000, durationSec: 3000 });
      repo.addReadingSession({ bookId: id, startedAt: Date.now() - 3_600_000, durationSec: 725 });
      repo.addReadingSession({ bookId: "another", startedAt: Date.now() - 3_600_000, durationSec: 900 });
    });
    await openBook();
    await page.click(".rd-mk-toggle");
    expect(await page.textContent(".mk-panel .mk-summary")).toBe("累计阅读 1 小时 2 分·划线 0 条·笔记 0 条");
    expect(problems).toEqual([]);
  });
});

describe("mark tools of a signed-in reader in Chromium", () => {
  const cloud = createFakeCloud();
  const served = useServedPage({ routes: [cloud.handle] });

  it("groups the marks by theme and shows a mark as a quote card that copies as text", async () => {
    const { context, page, problems } = await openEmptyShelf(served);
    try {
      await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.server.url.replace(/\/$/, "") });
      await chooseShelfFiles(page, [novel]);
      await page.waitForSelector('[data-testid="shelf-book"]');
      await page.click('[data-testid="nav-account"]');
      await page.waitForSelector(".account-drawer .acct-view");
      await page.fill('.acct-input[autocomplete="username"]', "reader@example.cn");
      await page.fill('.acct-input[autocomplete="current-password"]', "password-1");
      await page.click(".acct-submit");
      await expect.poll(() => page.textContent(".acct-hero-sub"), { timeout: 20_000 }).toMatch(/^已同步/);
      await page.click(".drawer-mask");

      await page.click('[data-testid="shelf-book"]');
      await page.waitForSelector('.spread-root[data-phase="idle"][data-select="on"]');
      await expect.poll(() => page.evaluate(() => (window as ProbeWindow).__qmTest?.reader?.layoutComplete), { timeout: 20_000 }).toBe(true);
      for (const row of [2, 4]) {
        const stage = (await page.locator(".sp-left .sp-canvas").boundingBox())!;
        const band = (await inkRows(page))[row];
        const y = stage.y + (band.top + band.bottom) / 2;
        await page.mouse.move(stage.x + band.left + (band.right - band.left) * 0.1, y);
        await page.mouse.down();
        await page.mouse.move(stage.x + band.left + (band.right - band.left) * 0.5, y, { steps: 10 });
        await page.mouse.up();
        await page.click(".sel-toolbar >> text=划线");
        await expect.poll(() => page.locator(".sel-toolbar").count()).toBe(0);
      }
      await page.click(".rd-mk-toggle");
      await page.click(".mk-themes");
      const themes = page.locator('[role="dialog"][aria-label="AI 笔记归类"]');
      await themes.waitFor();
      expect(await themes.textContent()).toContain("按主题自动分组（本地离线，未联网）。");
      const counts = await themes.locator(".ai-topic").allTextContents();
      expect(counts.length).toBeGreaterThan(0);
      expect(counts.reduce((n, t) => n + Number(/（(\d+)）$/.exec(t)![1]), 0)).toBe(2);
      if (process.env.QM_SHOTS) await page.screenshot({ path: process.env.QM_SHOTS + "/mark-themes.png" });
      await page.keyboard.press("Escape");
      await expect.poll(() => themes.count()).toBe(0);
      expect(await page.locator(".mk-panel").count()).toBe(1);

      const quote = (await page.textContent(".mark-item .mk-text"))!;
      await page.click(".mark-item >> text=卡片");
      const card = page.locator('[role="dialog"][aria-label="卡片"]');
      expect(await card.locator(".qcard-book").textContent()).toBe("《夜航》");
      expect(await card.locator(".qcard-quote").textContent()).toBe(quote.trim());
      if (process.env.QM_SHOTS) await page.screenshot({ path: process.env.QM_SHOTS + "/mark-card.png" });
      await card.locator("text=复制卡片").click();
      await card.locator("text=已复制").waitFor();
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      expect(copied.split("\n").slice(0, 3)).toEqual(["《夜航》", `「${quote.trim()}」`, ""]);
      await card.locator("text=完成").click();
      await expect.poll(() => card.count()).toBe(0);
      // a new account: the sign-in asks for a login first, which the service answers 404, then registers
      expect(problems.filter((p) => !p.includes("status of 404"))).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

interface QmRepo {
  listBooks(): { id: string }[];
  addReadingSession(s: { bookId: string; startedAt: number; durationSec: number }): void;
}
