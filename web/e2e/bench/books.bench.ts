// EPUB and comic books in the reader: a generated EPUB of 300 chapters (about 8,000,000 characters) and a
// 200-page CBZ (benchmarks/bench_books.mjs) are imported, then opened from the shelf: click → first page
// painted, the first open after a reload cold and two more warm; for the EPUB also click → whole book laid
// out with the longest main-thread task meanwhile, and key → next page painted. Targets: EPUB first page
// 400 ms, turns 16 ms, whole-book page count within 10 s without a task over 50 ms; CBZ first page 300 ms.
// The longest task counts the tasks from the click's own to the layout's end: the shelf's own start-up (its
// warm-ups run while it waits for the click) is not the opening's. Long-task timing never
// reports the engine's garbage-collection tasks; QM_BENCH_TRACE=1 traces the cold EPUB opening and prints
// the longest main-thread task of any kind by its CPU time, and the long gaps taken apart.
// The desktop window's twin: benchmarks/books_desktop.mjs.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { useServedPage, chooseShelfFiles, PAGE_VIEW } from "../harness";
import { describeLongGaps, TRACE_CATEGORIES } from "./longTasks";

const TURNS = Number(process.env.QM_BENCH_TURNS ?? 20);
const traced = process.env.QM_BENCH_TRACE === "1";
let traceText = "";
let dir = "";
let books: { epub: string; cbz: string };
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-books-bench-"));
  const script = resolve(import.meta.dirname, "..", "..", "..", "benchmarks", "bench_books.mjs");
  books = JSON.parse(execFileSync("node", [script, dir], { encoding: "utf8" }));
}, 240_000);
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const served = useServedPage();
const ms = (n: number) => `${n.toFixed(1)} ms`;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const at = (page: Page, names: string[]) =>
  page.evaluate((ns) => Object.fromEntries(ns.map((n) => [n, performance.getEntriesByName(n)[0]?.startTime ?? NaN])), names);
type Probe = { __qmLongest?: (from: number, to: number) => number };

async function importOne(page: Page, file: string) {
  await page.goto(served.server.url);
  await page.waitForSelector('[data-testid="shelf-empty"]');
  await chooseShelfFiles(page, [file]);
  await page.waitForSelector('[data-testid="shelf-book"]', { timeout: 240_000 });
}

/** Opens the book three times (cold after a reload, then warm): click → first page painted, and more. */
async function opens(page: Page, flow: boolean) {
  const first: number[] = [];
  let layout = NaN;
  let longest = NaN;
  for (let run = 0; run < 3; run++) {
    if (run === 0) {
      await page.reload();
      await page.waitForSelector('[data-testid="shelf-book"]');
      await page.evaluate(() => {
        const tasks: { start: number; duration: number }[] = [];
        const o = new PerformanceObserver((l) => l.getEntries().forEach((e) => tasks.push({ start: e.startTime, duration: e.duration })));
        o.observe({ type: "longtask", buffered: false });
        (window as unknown as Probe).__qmLongest = (from, to) => {
          o.takeRecords().forEach((e) => tasks.push({ start: e.startTime, duration: e.duration }));
          o.disconnect();
          // the click's own task began before its handler marked the click
          return Math.max(0, ...tasks.filter((t) => t.start + t.duration > from && t.start <= to).map((t) => t.duration));
        };
        // each long task the trace takes apart (QM_BENCH_TRACE=1)
        new PerformanceObserver((l) => l.getEntries().forEach((e) => performance.measure("main-thread gap", { start: e.startTime, duration: e.duration }))).observe({ type: "longtask" });
      });
      if (traced) await page.context().browser()!.startTracing(page, { categories: TRACE_CATEGORIES });
    }
    await page.evaluate(() => performance.clearMarks());
    await page.click('[data-testid="shelf-book"]');
    await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 60_000 });
    if (flow) await page.waitForFunction(() => performance.getEntriesByName("qm:layout:complete").length > 0, null, { timeout: 120_000 });
    const t = await at(page, ["qm:open:click", "qm:firstpage:painted", "qm:layout:complete"]);
    first.push(t["qm:firstpage:painted"] - t["qm:open:click"]);
    if (run === 0 && flow) {
      layout = t["qm:layout:complete"] - t["qm:open:click"];
      // a task still running at the layout's end is reported once it ends
      await page.evaluate(() => new Promise((ok) => setTimeout(ok, 100)));
      longest = await page.evaluate(([from, to]) => (window as unknown as Probe).__qmLongest!(from, to), [t["qm:open:click"], t["qm:layout:complete"]]);
      if (traced) {
        await page.evaluate(([from, to]) => performance.measure("EPUB opening #0", { start: from, end: to }), [t["qm:open:click"], t["qm:layout:complete"]]);
        const trace = await page.context().browser()!.stopTracing();
        const path = join(tmpdir(), "books-epub-trace.json");
        writeFileSync(path, trace);
        traceText = `long main-thread tasks of the cold EPUB opening, taken apart (trace in ${path}):\n` + describeLongGaps(JSON.parse(trace.toString()), 10);
      }
    }
    if (run < 2) {
      await page.keyboard.press("Escape");
      await page.waitForSelector('[data-testid="shelf-book"]');
    }
  }
  return { first, layout, longest };
}

it("opens a 300-chapter EPUB and a 200-page CBZ", async () => {
  const lines: string[] = [];
  for (const kind of ["epub", "cbz"] as const) {
    const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    await importOne(page, books[kind]);
    const r = await opens(page, kind === "epub");
    const label = kind === "epub" ? "EPUB, 300 chapters, 8M characters" : "CBZ, 200 pages of 1200×1800";
    lines.push(`  ${label}: click → first page painted, cold ${ms(r.first[0])}, warm median ${ms(median(r.first.slice(1)))} (target ${kind === "epub" ? 400 : 300} ms)`);
    if (kind === "epub") {
      lines.push(`  ${label}: click → whole book laid out, cold ${ms(r.layout)} (target 10000 ms); longest task meanwhile ${ms(r.longest)} (target 50 ms)`);
      await page.waitForSelector(PAGE_VIEW.idle);
      const paints: number[] = [];
      for (let i = 0; i < TURNS; i++) {
        await page.evaluate(() => {
          performance.clearMarks("qm:turn:painted");
          performance.clearMarks("qm:turn:end");
          (window as unknown as { __keyAt: number }).__keyAt = performance.now();
        });
        await page.keyboard.press("ArrowRight");
        await page.waitForFunction(() => performance.getEntriesByName("qm:turn:end").length > 0, null, { timeout: 10_000 });
        await page.waitForSelector(PAGE_VIEW.idle);
        paints.push(await page.evaluate(() => (performance.getEntriesByName("qm:turn:painted")[0]?.startTime ?? NaN) - (window as unknown as { __keyAt: number }).__keyAt));
      }
      lines.push(`  ${label}: key → next page painted, median ${ms(median(paints))} over ${TURNS} turns (target 16 ms)`);
    }
    await context.close();
  }
  console.log(`[bench] books in Chromium at 1200×800:\n${lines.join("\n")}${traceText ? "\n\n" + traceText : ""}`);
  expect(lines.length).toBe(4);
});
