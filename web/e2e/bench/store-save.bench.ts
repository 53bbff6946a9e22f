// Prints the time of one flush + image save of a large library in Chromium (real IndexedDB), and the image
// size. Run: bash benchmarks/store-save.sh
import { it } from "vitest";
import { useServedPage } from "../harness";

const served = useServedPage({ testPage: "store-bench" });

it("flush + image save of 500 books with covers, 20,000 marks and 5,000 sessions", async () => {
  await served.session.page.goto(served.server.url);
  await served.session.page.waitForFunction(() => typeof window.__storeBench === "function");
  const coverBytes = Number(process.env.QM_BENCH_COVER_BYTES ?? 24_000);
  const f = await served.session.page.evaluate((coverBytes) => window.__storeBench!({ books: 500, marks: 20_000, sessions: 5_000, coverBytes, runs: 7 }), coverBytes);
  const mb = (f.imageBytes / 1048576).toFixed(1);
  const ms = (x: number) => x.toFixed(1) + " ms";
  process.stdout.write(
    [
      "",
      `store save benchmark (Chromium): ${f.books} books with ${(coverBytes / 1000).toFixed(0)} kB covers, ${f.marks} marks, ${f.sessions} sessions`,
      `  image size:                   ${f.imageBytes} bytes (${mb} MiB)`,
      `  one flush + image save:       ${ms(f.flushAndSaveMs)} (median of 7; one mark added)`,
      `    rewrite marks table:        ${ms(f.rewriteMs)}`,
      `    export image:               ${ms(f.exportMs)}`,
      `    IndexedDB write:            ${ms(f.writeMs)}`,
      `  flush with every table dirty: ${ms(f.allTablesMs)}`,
      `  runs (rewrite/export/write ms): ${f.runs.join("  ")}`,
      "",
    ].join("\n"),
  );
}, 300_000);
