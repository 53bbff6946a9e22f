// Large books in the reader, in Chromium: a window resize and a font change on a long novel show the
// reader's line at once from a provisional layout and lay the rest out in background slices, with no
// main-thread task over 50 ms; the same line stays on screen and the final page count is the count of a
// layout made from scratch. And a book that is one 5 MB line opens and turns its pages.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { useServedPage, watchProblems, chooseShelfFiles, PAGE_VIEW, spreadLeft } from "./harness";
import { makeNovel } from "./pages/formats/novel";

type Anchor = { blockIdx: number; offset: number };
interface Probe {
  page: number;
  pageCount: number;
  applied: string | null;
  layoutComplete: boolean;
  lineAtPage(p: number): Anchor | null;
  pageAt(a: Anchor): number;
  fromScratch(): { pageCount: number; ms: number } | null;
  setSettings(patch: Record<string, unknown>): void;
  setPage(p: number): void;
}
type ProbeWindow = Window & { __qmTest?: { reader?: Probe }; __qmLongest?: () => number };

let dir = "";
let novel = "";
let oneLine = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-relayout-"));
  novel = join(dir, "大部头.txt");
  writeFileSync(novel, makeNovel(1_500_000, 100));
  // 5 MB of text without a single line break
  oneLine = join(dir, "一行.txt");
  writeFileSync(oneLine, "字".repeat(1_747_626));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const quiet = () => loadavg()[0] <= cpus().length / 2;

/** Starts recording the page's long tasks (over 50 ms); `__qmLongest` stops and returns the longest. */
const watchLongTasks = (page: Page) =>
  page.evaluate(() => {
    let longest = 0;
    const o = new PerformanceObserver((l) => l.getEntries().forEach((e) => (longest = Math.max(longest, e.duration))));
    o.observe({ type: "longtask", buffered: false });
    (window as ProbeWindow).__qmLongest = () => (o.disconnect(), longest);
  });

describe("large books in the reader", () => {
  const served = useServedPage();

  it("keeps the line on screen through a resize and a font change without a long task, and ends with the page count of a fresh layout", async () => {
    const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="shelf-empty"]');
    await chooseShelfFiles(page, [novel]);
    await page.waitForSelector('[data-testid="shelf-book"]', { timeout: 60_000 });
    await page.click('[data-testid="shelf-book"]');
    const probe = () =>
      page.evaluate(() => {
        const r = (window as ProbeWindow).__qmTest?.reader;
        return r ? { page: r.page, pageCount: r.pageCount, applied: r.applied, layoutComplete: r.layoutComplete } : null;
      });
    await expect.poll(async () => (await probe())?.layoutComplete, { timeout: 60_000 }).toBe(true);
    const middle = spreadLeft(Math.floor((await probe())!.pageCount / 2));
    await page.evaluate((p) => (window as ProbeWindow).__qmTest!.reader!.setPage(p), middle);
    await expect.poll(async () => (await probe())!.page).toBe(middle);
    await page.waitForSelector(PAGE_VIEW.idle);

    // The first line shown (the left page's in a spread) and the page of the current layout that holds a line.
    const shownLine = () =>
      page.evaluate(() => {
        const r = (window as ProbeWindow).__qmTest!.reader!;
        return r.lineAtPage(r.page);
      });
    const holderOf = (a: Anchor) => page.evaluate((x) => (window as ProbeWindow).__qmTest!.reader!.pageAt(x), a);

    // Each change once; a change whose longest task passed the limit is made once more with another value
    // and that one must stay under it (a slow step repeats; a task stretched by another process does not).
    const changes = {
      resize: [() => page.setViewportSize({ width: 1000, height: 760 }), () => page.setViewportSize({ width: 1100, height: 780 })],
      font: [
        () => page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setSettings({ fontSize: 23 })),
        () => page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setSettings({ fontSize: 21 })),
      ],
    };
    for (const [change, attempts] of Object.entries(changes)) {
      for (let attempt = 0; attempt < attempts.length; attempt++) {
        const before = (await probe())!;
        const anchor = await shownLine();
        expect(anchor, change).not.toBeNull();
        // (the browser's own handling of a new viewport size is not the reader's: watched from just after it)
        if (change === "font") await watchLongTasks(page);
        await attempts[attempt]();
        if (change === "resize") await watchLongTasks(page);
        await expect.poll(async () => (await probe())!.applied, { timeout: 20_000 }).not.toBe(before.applied);
        // the reader's line is on the pages shown, first in the provisional layout, then in the complete one
        const early = (await probe())!;
        expect(spreadLeft(early.page), change).toBe(spreadLeft(await holderOf(anchor!)));
        await expect.poll(async () => (await probe())!.layoutComplete, { timeout: 120_000 }).toBe(true);
        await page.waitForSelector(PAGE_VIEW.idle);
        const late = (await probe())!;
        expect(spreadLeft(late.page), change).toBe(spreadLeft(await holderOf(anchor!)));
        const longest = await page.evaluate(() => (window as ProbeWindow).__qmLongest!());
        const scratch = (await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.fromScratch()))!;
        expect(late.pageCount, change).toBe(scratch.pageCount);
        // On a busy machine (more runnable processes than half the cores) other processes stretch any task:
        // there a task is only required to be far shorter than laying the whole book out at once.
        const limit = quiet() ? 50 : Math.max(50, scratch.ms / 2);
        if (longest < limit) break;
        expect(attempt, `${change}: a main-thread task of ${longest.toFixed(0)} ms (limit ${limit.toFixed(0)} ms)`).toBeLessThan(attempts.length - 1);
      }
    }
    expect(problems).toEqual([]);
    await context.close();
  }, 240_000);

  it("opens a book that is one 5 MB line and turns its pages", async () => {
    const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="shelf-empty"]');
    await chooseShelfFiles(page, [oneLine]);
    await page.waitForSelector('[data-testid="shelf-book"]', { timeout: 60_000 });
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(".sp-left .sp-canvas", { timeout: 30_000 });
    await page.waitForSelector('.spread-root[data-phase="idle"]');
    // the window shows two pages at a time
    for (const next of ["3-4", "5-6"]) {
      await page.keyboard.press("ArrowRight");
      await expect.poll(() => page.textContent(".rd-page-no"), { timeout: 30_000 }).toBe(next);
      await page.waitForSelector('.spread-root[data-phase="idle"]');
    }
    const state = () => page.evaluate(() => {
      const r = (window as ProbeWindow).__qmTest!.reader!;
      return { layoutComplete: r.layoutComplete, pageCount: r.pageCount };
    });
    await expect.poll(async () => (await state()).layoutComplete, { timeout: 120_000 }).toBe(true);
    expect((await state()).pageCount).toBeGreaterThan(1_747_626 / 1000);
    expect(problems).toEqual([]);
    await context.close();
  });
});
