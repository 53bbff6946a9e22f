// Prints the saves of a large library in Chromium (real IndexedDB): a position-only save, the save after one
// import and a full rewrite, each cold and warm, with the longest main-thread task and the bytes written.
// Run: bash benchmarks/store-save.sh
import { it } from "vitest";
import { useServedPage } from "../harness";

const served = useServedPage({ testPage: "store-bench" });

it("saves of 500 books with covers, 20,000 marks and 5,000 sessions", async () => {
  await served.session.page.goto(served.server.url);
  await served.session.page.waitForFunction(() => typeof window.__storeBench === "function");
  const coverBytes = Number(process.env.QM_BENCH_COVER_BYTES ?? 24_000);
  const runs = 7;
  const f = await served.session.page.evaluate(
    ({ coverBytes, runs }) => window.__storeBench!({ books: 500, marks: 20_000, sessions: 5_000, coverBytes, runs }),
    { coverBytes, runs },
  );
  const ms = (x: number) => x.toFixed(1).padStart(7) + " ms";
  const kb = (x: number) => (x / 1024).toFixed(1).padStart(8) + " KiB";
  type Case = { coldMs: number; warmMs: number; longestTaskMs: number; bytes: number };
  const line = (name: string, c: Case) =>
    `  ${name.padEnd(24)} cold ${ms(c.coldMs)}  warm ${ms(c.warmMs)}  longest main-thread task ${ms(c.longestTaskMs)}  written ${kb(c.bytes)}`;
  process.stdout.write(
    [
      "",
      `store save benchmark (Chromium): ${f.books} books with ${(coverBytes / 1000).toFixed(0)} kB covers, ${f.marks} marks, ${f.sessions} sessions; image ${(f.imageBytes / 1048576).toFixed(1)} MiB`,
      line("position-only save", f.positionOnly),
      line("save after one import", f.afterImport),
      line("full rewrite (worker)", f.fullRewrite),
      `  (warm: median of ${runs - 1} runs; targets: position-only < 20 ms and < 64 KB, any save < 100 ms, no task > 16 ms)`,
      "",
    ].join("\n"),
  );
}, 300_000);
