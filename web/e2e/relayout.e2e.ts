// Large books in the reader, in Chromium: a book that is one 5 MB line opens and turns its pages. 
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
