// The reader around the flow layout, at several book sizes (QM_BENCH_SIZES, default 1M, 5M and 10M
// characters): a generated TXT novel already on the shelf is opened (click → first page painted: the
// first open after a reload is the cold one, once the shelf's start-up warm-up of the reader's font and
// layout code has landed, then two warm ones), laid out whole in the background, turned
// (key → next page painted) in slide and fade modes, and relaid out after a window resize (resize →
// anchored page painted, the longest main-thread task meanwhile, and the background layout after it).
// Targets: cold open 150 ms and growing < 20 % from 1M to 10M; resize → page 100 ms; no task over 50 ms;
// 5M characters laid out in the background in under 4 s. The desktop window's twin: reader_desktop.mjs.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, chooseShelfFiles, PAGE_VIEW } from "../harness";
import { makeNovel } from "../pages/formats/novel";
import { TRACE_CATEGORIES } from "./longTasks";

const SIZES = (process.env.QM_BENCH_SIZES ?? process.env.QM_BENCH_CHARS ?? "1000000,5000000,10000000").split(",").map(Number);
const TURNS = Number(process.env.QM_BENCH_TURNS ?? 20);

let dir = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-reader-bench-"));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const served = useServedPage();

interface Probe {
  __qmTest?: { reader?: { applied: string | null; layoutComplete: boolean; setSettings(p: Record<string, unknown>): void } };
  /** The longest task since `watchTasks`, of those that began before `until` (a page time) when given. */
  __qmLongest?: (until?: number) => number;
}

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p95: at(0.95), max: s[s.length - 1] };
};
const ms = (n: number) => `${n.toFixed(1)} ms`;
const at = (page: Page, names: string[]) =>
  page.evaluate((ns) => Object.fromEntries(ns.map((n) => [n, performance.getEntriesByName(n)[0]?.startTime ?? NaN])), names);

/** Starts recording the main-thread tasks over 50 ms (long-task entries) from now on. */
const watchTasks = (page: Page) =>
  page.evaluate(() => {
    const tasks: [number, number][] = [];
    const o = new PerformanceObserver((l) => l.getEntries().forEach((e) => tasks.push([e.startTime, e.duration])));
    o.observe({ type: "longtask", buffered: false });
    (window as unknown as Probe).__qmLongest = (until = Infinity) => {
      o.disconnect();
      return Math.max(0, ...tasks.filter(([start]) => start < until).map(([, d]) => d));
    };
  });

for (const chars of SIZES)
  it(`opens, turns and relays out a ${chars.toLocaleString("en")}-character novel`, async () => {
    const file = join(dir, `长篇${chars}.txt`);
    writeFileSync(file, makeNovel(chars, Math.max(30, Math.round(chars / 16_000))));
    const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="shelf-empty"]');
    await chooseShelfFiles(page, [file]);
    await page.waitForSelector('[data-testid="shelf-book"]', { timeout: 240_000 });

    const opens: number[] = [];
    const layouts: number[] = [];
    const steps: number[][] = [];
    let coldLongest = 0;
    for (let run = 0; run < 3; run++) {
      // a fresh page for the cold open: the bytes are stored, nothing is cached in memory
      if (run === 0) {
        await page.reload();
        await page.waitForSelector('[data-testid="shelf-book"]');
        await page.waitForFunction(() => performance.getEntriesByName("qm:reader:warm").length > 0, null, { timeout: 30_000 });
        await watchTasks(page);
      }
      await page.evaluate(() => performance.clearMarks());
      if (run === 0 && process.env.QM_BENCH_TRACE === "1") await page.context().browser()!.startTracing(page, { categories: TRACE_CATEGORIES });
      await page.click('[data-testid="shelf-book"]');
      await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 60_000 });
      if (run === 0 && process.env.QM_BENCH_TRACE === "1") writeFileSync(join(tmpdir(), "reader-open-trace.json"), await page.context().browser()!.stopTracing());
      await page.waitForFunction(() => performance.getEntriesByName("qm:layout:complete").length > 0, null, { timeout: 240_000 });
      if (run === 0) coldLongest = await page.evaluate(() => (window as unknown as Probe).__qmLongest!());
      const t = await at(page, ["qm:open:click", "qm:file:read", "qm:doc:loaded", "qm:firstpage:painted", "qm:layout:complete"]);
      steps.push([t["qm:file:read"] - t["qm:open:click"], t["qm:doc:loaded"] - t["qm:file:read"], t["qm:firstpage:painted"] - t["qm:doc:loaded"]]);
      opens.push(t["qm:firstpage:painted"] - t["qm:open:click"]);
      layouts.push(t["qm:layout:complete"] - t["qm:open:click"]);
      if (run < 2) {
        await page.keyboard.press("Escape");
        await page.waitForSelector('[data-testid="shelf-book"]');
      }
    }
    const step = (i: number) => `read ${ms(steps[0][0])}, decode and blocks ${ms(steps[0][1])}, layout and paint ${ms(steps[0][2])}`;
    const lines = [
      `  click → first page painted, cold       ${ms(opens[0])} (${step(0)}) (target 150 ms)`,
      `  click → first page painted, warm       median ${ms(stats(opens.slice(1)).median)} of ${opens.length - 1}`,
      `  click → whole book laid out, cold      ${ms(layouts[0])} (target for 5M: 4000 ms); longest task meanwhile ${ms(coldLongest)}`,
    ];

    await page.waitForSelector(PAGE_VIEW.idle);
    for (const mode of ["slide", "fade"]) {
      await page.evaluate((m) => (window as unknown as Probe).__qmTest!.reader!.setSettings({ flipMode: m }), mode);
      await page.waitForSelector(`.flip-root[data-mode="${mode}"][data-phase="idle"], .spread-root[data-mode="${mode}"][data-phase="idle"]`);
      const paints: number[] = [];
      const starts: number[] = [];
      for (let i = 0; i < TURNS; i++) {
        await page.evaluate(() => {
          performance.clearMarks("qm:turn:start");
          performance.clearMarks("qm:turn:painted");
          performance.clearMarks("qm:turn:end");
          (window as unknown as { __keyAt: number }).__keyAt = performance.now();
        });
        await page.keyboard.press("ArrowRight");
        await page.waitForFunction(() => performance.getEntriesByName("qm:turn:end").length > 0, null, { timeout: 10_000 });
        await page.waitForSelector(PAGE_VIEW.idle);
        const [start, painted] = await page.evaluate(() =>
          ["qm:turn:start", "qm:turn:painted"].map((n) => (performance.getEntriesByName(n)[0]?.startTime ?? NaN) - (window as unknown as { __keyAt: number }).__keyAt),
        );
        starts.push(start);
        paints.push(painted);
      }
      const p = stats(paints);
      lines.push(
        `  ${mode.padEnd(5)} key → next page painted       median ${ms(p.median)}, p95 ${ms(p.p95)} over ${TURNS} turns (target 16 ms median); key → turn started median ${ms(stats(starts).median)}`,
      );
    }

    // a new window size: the anchored page from a provisional layout, the whole book behind it
    const before = await page.evaluate(() => (window as unknown as Probe).__qmTest!.reader!.applied);
    await page.evaluate(() => performance.clearMarks());
    await watchTasks(page);
    const t0 = await page.evaluate(() => performance.now());
    await page.setViewportSize({ width: 1000, height: 760 });
    await page.waitForFunction((b) => (window as unknown as Probe).__qmTest!.reader!.applied !== b, before, { timeout: 60_000 });
    await page.waitForFunction(() => performance.getEntriesByName("qm:resize:painted").length > 0, null, { timeout: 60_000 });
    await page.waitForFunction(() => (window as unknown as Probe).__qmTest!.reader!.layoutComplete, null, { timeout: 240_000 });
    await page.waitForFunction(() => performance.getEntriesByName("qm:layout:complete").length > 0, null, { timeout: 240_000 });
    const r = await at(page, ["qm:resize:settled", "qm:resize:painted", "qm:layout:complete"]);
    const [toPainted, longest] = await page.evaluate((painted) => {
      const probe = window as unknown as Probe;
      const before = probe.__qmLongest!(painted);
      return [before, probe.__qmLongest!()];
    }, r["qm:resize:painted"]);
    lines.push(
      `  resize → settled (debounce)            ${ms(r["qm:resize:settled"] - t0)}`,
      `  resize settled → anchored page painted ${ms(r["qm:resize:painted"] - r["qm:resize:settled"])} (target 100 ms)`,
      `  longest task, resize → page painted    ${ms(toPainted)} (target 50 ms)`,
      `  longest task from resize to complete   ${ms(longest)}`,
      `  resize settled → whole book laid out   ${ms(r["qm:layout:complete"] - r["qm:resize:settled"])}`,
    );
    console.log(`[bench] reader in Chromium, ${chars.toLocaleString("en")}-character TXT novel at 1200×800:\n${lines.join("\n")}`);
    expect(opens.length).toBe(3);
    await context.close();
  });
