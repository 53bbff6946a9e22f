// Start-up time to the page's first paint: from the moment the program is started to the page's
// first contentful paint, median of several runs, each with a fresh HOME. Run by benchmarks/startup.sh.
import { mkdtempSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const runs = Number(process.argv[2] ?? 5);
const times = [];
const leftovers = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Removes a run's temporary home. The program's web and network processes may still be writing their
 * caches into it for a moment after the program ended (ENOTEMPTY, EBUSY): try again for a few seconds,
 * and leave what still fails to the end of the benchmark instead of losing the figures.
 */
async function removeHome(dir) {
  for (let attempt = 0; attempt < 20; attempt++) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return true;
    } catch {
      await sleep(250);
    }
  }
  return false;
}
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
    if (!(await removeHome(tmp))) leftovers.push(tmp);
  }
}
for (const dir of leftovers)
  if (!(await removeHome(dir))) console.log(`could not remove ${dir} (a process of the program still holds it)`);
times.sort((a, b) => a - b);
const median = times.length % 2 ? times[(times.length - 1) / 2] : (times[times.length / 2 - 1] + times[times.length / 2]) / 2;
console.log(`start-up to first paint (median of ${runs}): ${median.toFixed(0)} ms`);
