// Benchmark (not a test run by scripts/test.sh): a generated 5,000,000-character Chinese novel in
// Chromium, through the timer slices WebKitGTK uses and through idle callbacks, or with
// QM_BENCH_WINDOW=desktop in the desktop program's window (timer slices only: WebKitGTK has no idle
// callback). Run it with benchmarks/flow_layout.sh; it prints the figures.
import { afterAll, it } from "vitest";
import { useServedPage } from "../harness";
import { inDesktopWindow, openInDesktopWindow } from "./desktopWindow";
import type { FlowBenchResult } from "../pages/formats/bench";
import type { FormatsApi } from "../pages/formats/main";

declare const window: { qm: FormatsApi };
const CHARS = Number(process.env.QM_BENCH_CHARS ?? 5_000_000);
const CHAPTERS = 300;

const served = useServedPage({ testPage: "formats" });

const ms = (n: number) => `${n.toFixed(1)} ms`;

function report(r: FlowBenchResult): string {
  const cps = (n: number) => `${Math.round(r.chars / (n / 1000)).toLocaleString("en")} chars/s`;
  return [
    `flow layout, ${r.chars.toLocaleString("en")}-character novel (${CHAPTERS} chapters, ${(r.bytes / 1048576).toFixed(1)} MiB UTF-8, ${r.blocks} blocks), ${r.path} slices:`,
    `  decode (sniff + UTF-8)              ${ms(r.decodeMs)}`,
    `  normalise + first blocks            ${ms(r.buildMs)}`,
    `  first page (layout ${r.firstPages} pages + paint) ${ms(r.firstPageMs)}   (of which painting again takes ${ms(r.repaintMs)})`,
    `  bytes -> first page painted         ${ms(r.decodeMs + r.buildMs + r.firstPageMs)}   (after decoding: ${ms(r.buildMs + r.firstPageMs)}; target 150 ms)`,
    `  full layout in background           ${ms(r.fullLayoutMs)} after the first page, ${r.pages} pages   (target 4000 ms)`,
    `  longest layout slice                ${ms(r.longestSliceMs)} of ${r.slices} slices   (target: no task over 50 ms)`,
    `  long tasks (>50 ms) in background   ${r.longTasks}${r.longTasks ? `, longest ${ms(r.longestTaskMs)}` : ""}`,
    `  layout throughput                   ${cps(r.sliceCpuMs)} in slices, ${cps(r.fullLayoutMs)} wall`,
    `  page paint (dpr 2)                  median ${ms(r.paintMedianMs)}, max ${ms(r.paintMaxMs)}`,
  ].join("\n");
}

let desktop: Awaited<ReturnType<typeof openInDesktopWindow>> | undefined;
afterAll(async () => desktop?.close());

async function measure(idle: boolean): Promise<FlowBenchResult> {
  const opts = { idle, chars: CHARS, chapters: CHAPTERS };
  if (inDesktopWindow) {
    if (!desktop) desktop = await openInDesktopWindow(served.server.url);
    else await desktop.navigate(served.server.url);
    await desktop.waitFor(`return document.title === "formats ready";`, { timeout: 60000 });
    return (await desktop.run(`return window.qm.bench(arguments[0]);`, opts)) as FlowBenchResult;
  }
  await served.session.page.goto(served.server.url);
  await served.session.page.waitForFunction(() => document.title === "formats ready");
  return served.session.page.evaluate((o) => window.qm.bench(o), opts);
}

for (const idle of inDesktopWindow ? [false] : [false, true])
  it(`lays out the novel through ${idle ? "idle callbacks" : "timer slices"}`, async () => {
    const r = await measure(idle);
    process.stdout.write(`\n(${inDesktopWindow ? "desktop window" : "Chromium"}) ` + report(r) + "\n");
  });
