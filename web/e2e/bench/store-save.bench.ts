// Prints the saves of a large library with a real IndexedDB: a position-only save, the save after one
// import, the save of one new mark and the worker's fold into the base, each cold and warm, with the longest main-thread task
// and the bytes written; in Chromium, or in the desktop window (QM_BENCH_WINDOW=desktop).
// Run: bash benchmarks/store-save.sh (QM_BENCH_TRACE=1: Chromium's run is traced and every main-thread gap over
// 16 ms is taken apart into its tasks, garbage collection and script calls)
import { writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, it } from "vitest";
import { useServedPage } from "../harness";
import { inDesktopWindow, openInDesktopWindow } from "./desktopWindow";
import { describeLongGaps, TRACE_CATEGORIES } from "./longTasks";

// gc(): each run starts on a collected heap (see timeCase)
const served = useServedPage({ testPage: "store-bench", args: ["--js-flags=--expose-gc"] });
let desktop: Awaited<ReturnType<typeof openInDesktopWindow>> | undefined;
afterAll(async () => desktop?.close());

it("saves of 500 books with covers, 20,000 marks and 5,000 sessions", async () => {
  const coverBytes = Number(process.env.QM_BENCH_COVER_BYTES ?? 24_000);
  const runs = 7;
  const opts = { books: 500, marks: 20_000, sessions: 5_000, coverBytes, runs };
  let text: string;
  if (inDesktopWindow) {
    desktop = await openInDesktopWindow(served.server.url);
    await desktop.waitFor(`return typeof window.__storeBench === "function";`, { timeout: 60_000 });
    // started, then polled: one script call would outlast the driver's time limits
    await desktop.run(
      `window.__out = null; window.__storeBench(arguments[0]).then(
         (f) => (window.__out = window.__describeSaveBench(f, "desktop window, WebKitGTK", arguments[0].coverBytes, arguments[0].runs)),
         (e) => (window.__out = "the benchmark failed: " + e));`,
      opts,
    );
    text = String(await desktop.waitFor(`return window.__out;`, { timeout: 900_000 }));
  } else {
    const { page, browser } = served.session;
    await page.goto(served.server.url);
    await page.waitForFunction(() => typeof window.__storeBench === "function");
    const traced = process.env.QM_BENCH_TRACE === "1";
    if (traced) await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    const f = await page.evaluate((o) => window.__storeBench!(o), opts);
    text = await page.evaluate(([f, o]) => window.__describeSaveBench!(f, "Chromium", o.coverBytes, o.runs), [f, opts] as const);
    if (traced) {
      const trace = await browser.stopTracing();
      const path = join(tmpdir(), "store-save-trace.json");
      writeFileSync(path, trace);
      text += `\n\nlong main-thread gaps, taken apart (trace in ${path}):\n` + describeLongGaps(JSON.parse(trace.toString()));
    }
  }
  process.stdout.write("\n" + text + "\n");
}, 1_000_000);
