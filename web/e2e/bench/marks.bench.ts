// Benchmark (not a test run by scripts/test.sh): the overlay redraw on pointer move over a laid-out novel
// with 0, 1,000 and 5,000 marks in the book, in Chromium. Run it with benchmarks/marks.sh.
import { it } from "vitest";
import { useServedPage } from "../harness";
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

for (const run of ["cold", "warm"])
  it(`redraws the overlay as the pointer moves (${run})`, async () => {
    const page = served.session.page;
    if (run === "cold") await page.goto(served.server.url);
    else await page.reload();
    await page.waitForFunction(() => document.title === "marks bench ready");
    const rs = await page.evaluate(([c, n]) => window.qm.bench(c, n), [COUNTS, CHARS] as const);
    process.stdout.write(`\n(${run} page) ` + report(rs) + "\n");
  });
