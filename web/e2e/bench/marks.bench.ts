// Benchmark (not a test run by scripts/test.sh): the overlay redraw on pointer move over a laid-out novel
// with 0, 1,000 and 5,000 marks in the book, in Chromium, or with QM_BENCH_WINDOW=desktop in the desktop
// program's window. Run it with benchmarks/marks.sh.
import { afterAll, it } from "vitest";
import { useServedPage } from "../harness";
import { inDesktopWindow, openInDesktopWindow } from "./desktopWindow";
import type { MarksBenchApi, OverlayBenchResult } from "../pages/marks-bench/main";

declare const window: { qm: MarksBenchApi };
const CHARS = Number(process.env.QM_BENCH_CHARS ?? 1_000_000);
const COUNTS = [0, 1000, 5000];

const served = useServedPage({ testPage: "marks-bench" });
const ms = (n: number) => `${n.toFixed(2)} ms`;

function report(rs: OverlayBenchResult[]): string {
  const lines = [`overlay redraw, ${CHARS.toLocaleString("en")}-character novel (${rs[0]?.pages} pages of 560 × 800 at dpr 2), a page in the middle:`];
  for (const r of rs)
    lines.push(
      `  ${String(r.marks).padStart(5)} marks (${r.onPage} on the page): first redraw ${ms(r.coldMs)}, on pointer move median ${ms(r.moveMedianMs)}, 95th percentile ${ms(r.moveP95Ms)}   (target under 4 ms); every mark asked, as before: ${ms(r.unfilteredMs)}`,
    );
  return lines.join("\n");
}

const where = inDesktopWindow ? "desktop window" : "Chromium";
let desktop: Awaited<ReturnType<typeof openInDesktopWindow>> | undefined;
afterAll(async () => desktop?.close());

/** The page's results, from Chromium or from the desktop window; `fresh` loads the page anew. */
async function measure(fresh: boolean): Promise<OverlayBenchResult[]> {
  if (inDesktopWindow) {
    if (!desktop) desktop = await openInDesktopWindow(served.server.url);
    else await desktop.navigate(served.server.url);
    await desktop.waitFor(`return document.title === "marks bench ready";`, { timeout: 60000 });
    return (await desktop.run(`return window.qm.bench(arguments[0], arguments[1]);`, COUNTS, CHARS)) as OverlayBenchResult[];
  }
  const page = served.session.page;
  if (fresh) await page.goto(served.server.url);
  else await page.reload();
  await page.waitForFunction(() => document.title === "marks bench ready");
  return page.evaluate(([c, n]) => window.qm.bench(c, n), [COUNTS, CHARS] as const);
}

for (const run of ["cold", "warm"])
  it(`redraws the overlay as the pointer moves (${run})`, async () => {
    const rs = await measure(run === "cold");
    process.stdout.write(`\n(${run} page, ${where}) ` + report(rs) + "\n");
  });
