// Large books in the reader, in Chromium: a window resize and a font change show the reader's line at once
// from a provisional layout and lay the rest out in the background, with no main-thread task the length of
// a whole layout; the same line stays on screen and the final page count is the count of a layout made from
// scratch. A book that is one 5 MB line opens and turns its pages.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, watchProblems, chooseShelfFiles } from "./harness";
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

describe("large books in the reader", () => {
  const served = useServedPage();

  it("keeps the line on screen without a long task, and ends with the page count of a fresh layout", async () => {
    const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="shelf-empty"]');
    await chooseShelfFiles(page, [novel]);
    await page.waitForSelector('[data-testid="shelf-book"]', { timeout: 60_000 });
    await page.click('[data-testid="shelf-book"]');
    const probe = () => page.evaluate(() => {
      const r = (window as ProbeWindow).__qmTest?.reader;
      return r ? { page: r.page, pageCount: r.pageCount, applied: r.applied, layoutComplete: r.layoutComplete } : null;
    });
    await expect.poll(async () => (await probe())?.layoutComplete, { timeout: 60_000 }).toBe(true);
    const middle = Math.floor((await probe())!.pageCount / 2);
    await page.evaluate((p) => (window as ProbeWindow).__qmTest!.reader!.setPage(p), middle);
    await expect.poll(async () => (await probe())!.page).toBe(middle);
    await page.waitForSelector('.flip-root[data-phase="idle"]');

    for (const change of ["resize", "font"] as const) {
      const before = (await probe())!;
      const anchor = (await page.evaluate((p) => (window as ProbeWindow).__qmTest!.reader!.lineAtPage(p), before.page))!;
      await page.evaluate(() => {
        let longest = 0;
        const o = new PerformanceObserver((l) => l.getEntries().forEach((e) => (longest = Math.max(longest, e.duration))));
        o.observe({ type: "longtask", buffered: false });
        (window as ProbeWindow).__qmLongest = () => (o.disconnect(), longest);
      });
      if (change === "resize") await page.setViewportSize({ width: 1000, height: 760 });
      else await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setSettings({ fontSize: 23 }));
      await expect.poll(async () => (await probe())!.applied, { timeout: 20_000 }).not.toBe(before.applied);
      // the reader's line is on the page shown, first in the provisional layout, then in the complete one
      const shownAt = (a: Anchor) => page.evaluate((x) => {
        const r = (window as ProbeWindow).__qmTest!.reader!;
        return { page: r.page, holder: r.pageAt(x) };
      }, a);
      const early = await shownAt(anchor);
      expect(early.page, change).toBe(early.holder);
      await expect.poll(async () => (await probe())!.layoutComplete, { timeout: 120_000 }).toBe(true);
      await page.waitForSelector('.flip-root[data-phase="idle"]');
      const late = await shownAt(anchor);
      expect(late.page, change).toBe(late.holder);
      const longest = await page.evaluate(() => (window as ProbeWindow).__qmLongest!());
      const scratch = (await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.fromScratch()))!;
      expect((await probe())!.pageCount, change).toBe(scratch.pageCount);
      // The relayout is never one task the length of laying the whole book out at once. (The aim, no task
      // over 50 ms, is a benchmark figure: on a busy machine a young-generation garbage collection or a
      // page paint alone can pass it.)
      expect(longest, change).toBeLessThan(Math.max(50, scratch.ms / 2));
    }
    expect(problems).toEqual([]);
    await context.close();
  });

  it("opens a book that is one 5 MB line and turns its pages", async () => {
    const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="shelf-empty"]');
    await chooseShelfFiles(page, [oneLine]);
    await page.waitForSelector('[data-testid="shelf-book"]', { timeout: 60_000 });
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(".flip-front canvas", { timeout: 30_000 });
    await page.waitForSelector('.flip-root[data-phase="idle"]');
    for (const next of ["2", "3"]) {
      await page.keyboard.press("ArrowRight");
      await expect.poll(() => page.textContent(".rd-page-no"), { timeout: 30_000 }).toBe(next);
      await page.waitForSelector('.flip-root[data-phase="idle"]');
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
