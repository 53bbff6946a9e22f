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
  const text = await served.session.page.evaluate(({ f, coverBytes, runs }) => window.__describeSaveBench!(f, "Chromium", coverBytes, runs), { f, coverBytes, runs });
  process.stdout.write("\n" + text + "\n");
}, 300_000);
