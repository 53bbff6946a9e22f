// Benchmark (not a test run by scripts/test.sh): a 500-page PDF that Chromium prints from a generated
// Chinese novel (CJK text in subset fonts, tagged, with its outline), opened and read through the app's
// PDF book in Chromium. Run it with benchmarks/pdf.sh; it prints the figures cold (in a fresh page after the
// app's idle warm-up of the PDF engine, and in a page where nothing was warmed) and warm.
import { writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";
import { useServedPage } from "../harness";
import { TRACE_CATEGORIES } from "./longTasks";
import { makeNovel } from "../pages/formats/novel";
import type { PdfBenchResult } from "../pages/pdf/bench";
import type { PdfApi } from "../pages/pdf/main";

declare const window: { qm: PdfApi };
const PAGES = Number(process.env.QM_BENCH_PDF_PAGES ?? 500);

const served = useServedPage({ testPage: "pdf" });

const ms = (n: number) => `${n.toFixed(1)} ms`;

function report(label: string, r: PdfBenchResult, dpr: number, width: number): string {
  return [
    `${label}: ${r.pages}-page PDF, fit width ${width} CSS px at ratio ${dpr}:`,
    `  open -> first page painted        ${ms(r.firstPageMs)}   (target 500 ms; of which opening ${ms(r.loadMs)}; steps: ${r.steps} ms)`,
    `  page-to-page render (fresh)       median ${ms(r.turnMedianMs)}, p95 ${ms(r.turnP95Ms)}`,
    `  turn served from the cache        median ${ms(r.cachedTurnMedianMs)}, p95 ${ms(r.cachedTurnP95Ms)}   (target 16 ms)`,
    `  render cache peak, 50-page walk   ${r.peakCacheMiB} MiB   (budget 96 MiB)`,
    `  reflow of the whole book          ${ms(r.reflowMs)} -> ${r.reflowPages} pages`,
  ].join("\n");
}

// four reflows of the whole book take minutes on a busy machine
it(`reads a ${PAGES}-page PDF`, { timeout: 1_200_000 }, async () => {
  const page = served.session.page;
  // the book: a novel long enough for PAGES printed pages (an A4 page holds about 1,530 of its characters),
  // printed by this Chromium
  const chars = PAGES * 1530;
  await page.setContent(
    `<html lang="zh"><head><meta charset="utf-8"><style>body{font-family:'Noto Serif CJK SC',serif;font-size:13pt}</style></head><body>` +
      makeNovel(chars, Math.max(1, Math.round(PAGES / 10)))
        .split("\n")
        .filter((l) => l.trim())
        .map((l) => (/^第.+章/.test(l.trim()) ? `<h1>${l}</h1>` : `<p>${l}</p>`))
        .join("") +
      "</body></html>",
  );
  const pdf = await page.pdf({ format: "A4", outline: true, tagged: true });
  // the desktop part of benchmarks/pdf.sh opens the same book
  if (process.env.QM_BENCH_PDF_SAVE) writeFileSync(process.env.QM_BENCH_PDF_SAVE, pdf);
  const b64 = pdf.toString("base64");
  const bench = (p: typeof page, dpr: number) =>
    p.evaluate(async ({ b64, dpr }) => window.qm.benchPdf(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)), 800, dpr), { b64, dpr });
  // QM_BENCH_TRACE=1: a cold opening with nothing warmed, up to its first page, traced in a fresh context of
  // its own (the trace is written to the temporary folder as pdf-open-trace.json)
  if (process.env.QM_BENCH_TRACE === "1") {
    const context = await served.session.browser.newContext();
    try {
      const fresh = await context.newPage();
      await fresh.goto(served.server.url);
      await fresh.waitForFunction(() => document.title === "pdf ready");
      await served.session.browser.startTracing(fresh, { categories: TRACE_CATEGORIES });
      const r = await fresh.evaluate(async ({ b64 }) => window.qm.benchPdf(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)), 800, 1, true), { b64 });
      const file = join(tmpdir(), "pdf-open-trace.json");
      writeFileSync(file, await served.session.browser.stopTracing());
      process.stdout.write(`\ntraced, nothing warmed: first page ${ms(r.firstPageMs)} (steps: ${r.steps} ms) -> ${file}\n`);
    } finally {
      await context.close();
    }
  }
  // the app's first opening after its idle warm-up (pdf.js, its worker and a sample page drawn while the
  // shelf is idle), in a fresh context of its own
  const context = await served.session.browser.newContext();
  try {
    const fresh = await context.newPage();
    await fresh.goto(served.server.url);
    await fresh.waitForFunction(() => document.title === "pdf ready");
    const warmMs = await fresh.evaluate(async () => {
      const t0 = performance.now();
      await window.qm.warmPdfEngine();
      return performance.now() - t0;
    });
    process.stdout.write(`\n(the idle warm-up took ${ms(warmMs)})\n` + report("cold after the idle warm-up", await bench(fresh, 1), 1, 800) + "\n");
  } finally {
    await context.close();
  }
  await page.goto(served.server.url);
  await page.waitForFunction(() => document.title === "pdf ready");
  for (const [label, dpr] of [
    ["cold, nothing warmed", 1],
    ["warm", 1],
    ["warm", 2],
  ] as const) {
    process.stdout.write("\n" + report(label, await bench(page, dpr), dpr, 800) + "\n");
  }
});
