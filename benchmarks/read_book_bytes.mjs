// Page-side read_book_bytes throughput for a 100 MiB file, against reading the same file with
// `cat > /dev/null` in the same run. Prints MiB/s (median of several runs) and the ratio. Both vary
// from run to run on virtual machines: the page's figure with whether its new 100 MiB buffer lands on
// memory touched before (first touches are costly there), cat's with the page cache.
// Run: bash benchmarks/read_book_bytes.sh (builds nothing; uses build-test/quillmar, a test-hook build).
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { openSync, writeSync, closeSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const MIB = 1024 * 1024;
const SIZE = 100 * MIB;
const RUNS = Number(process.env.QM_BENCH_RUNS ?? 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const file = join(process.env.QM_TEST_TMP ?? "/tmp", "bench-100mib.bin");
const fd = openSync(file, "w");
for (let i = 0; i < 100; i++) writeSync(fd, randomBytes(MIB));
closeSync(fd);

function catRate() {
  const t0 = process.hrtime.bigint();
  execFileSync("sh", ["-c", 'cat "$0" > /dev/null', file]);
  return SIZE / MIB / (Number(process.hrtime.bigint() - t0) / 1e9);
}
catRate(); // warm the page cache
const cat = [];
for (let i = 0; i < RUNS; i++) cat.push(catRate());

const app = await startApp();
try {
  await app.waitFor(`return !!window.__QUILLMAR_IPC__ && document.readyState === "complete";`);
  await app.setTimeouts({ script: 120000 });
  await app.invoke("__test_grant_open", { paths: [file] });  // as if chosen in the open dialog
  const page = await app.run(
    `const rates = [];
     for (let i = 0; i <= arguments[1]; i++) {
       const t0 = performance.now();
       const buf = await window.__QUILLMAR_IPC__.invoke("read_book_bytes", { path: arguments[0] });
       const secs = (performance.now() - t0) / 1000;
       if (buf.byteLength !== arguments[2]) throw new Error("short read: " + buf.byteLength);
       if (i > 0) rates.push(buf.byteLength / 1048576 / secs); // the first run warms up
     }
     return rates;`,
    file,
    RUNS,
    SIZE,
  );
  const p = median(page);
  const c = median(cat);
  console.log(`read_book_bytes 100 MiB: page ${p.toFixed(0)} MiB/s, cat ${c.toFixed(0)} MiB/s ` +
    `(median of ${RUNS}); ratio ${(p / c).toFixed(2)} (target >= 0.33)`);
} finally {
  await app.invoke("__test_exit", { code: 0 }).catch(() => {});
  await app.close();
}
