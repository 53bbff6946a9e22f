// Start-up time to the page's first paint: from the moment the program is started to the page's
// first contentful paint, median of several runs, each with a fresh HOME. Run by benchmarks/startup.sh.
import { mkdtempSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const runs = Number(process.argv[2] ?? 5);
const times = [];
for (let i = 0; i < runs; i++) {
  const tmp = mkdtempSync(join(tmpdir(), "qm-bench-"));
  for (const d of ["home", "data", "cache", "config"]) mkdirSync(join(tmp, d));
  Object.assign(process.env, {
    QM_TEST_TMP: tmp,
    HOME: join(tmp, "home"),
    XDG_DATA_HOME: join(tmp, "data"),
    XDG_CACHE_HOME: join(tmp, "cache"),
    XDG_CONFIG_HOME: join(tmp, "config"),
  });
  const app = await startApp();
  try {
    const paint = await app.waitFor(`
      const e = performance.getEntriesByName("first-contentful-paint")[0] ?? performance.getEntriesByName("first-paint")[0];
      return e ? performance.timeOrigin + e.startTime : false;`);
    const startedMs = Number(BigInt(readFileSync(join(tmp, "app.started"), "utf8").trim()) / 1000000n);
    const ms = paint - startedMs;
    times.push(ms);
    console.log(`run ${i + 1}: ${ms.toFixed(0)} ms`);
  } finally {
    await app.close();
    rmSync(tmp, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}
times.sort((a, b) => a - b);
const median = times.length % 2 ? times[(times.length - 1) / 2] : (times[times.length / 2 - 1] + times[times.length / 2]) / 2;
console.log(`start-up to first paint (median of ${runs}): ${median.toFixed(0)} ms`);
