// The reader benchmark in the desktop window (WebKitGTK under Xvfb, through the desktop test kit), at
// the sizes of reader.bench.ts: a generated TXT novel is imported through the (scripted) open dialog, the
// program restarted, and the book opened: the first open after the start is the cold one, then two warm
// ones; then the window is resized (resize → anchored page painted, the longest gap between animation
// frames meanwhile, since WebKitGTK reports no long tasks) and the book laid out whole behind it.
// Run by benchmarks/reader.sh; QM_BENCH_SIZES (comma-separated) changes the sizes.
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import ts from "../web/node_modules/typescript/lib/typescript.js";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const SIZES = (process.env.QM_BENCH_SIZES ?? "1000000,5000000,10000000").split(",").map(Number);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ms = (n) => `${n.toFixed(1)} ms`;

// the same generated novels as the Chromium benchmark
const novelSource = readFileSync(new URL("../web/e2e/pages/formats/novel.ts", import.meta.url), "utf8");
const { makeNovel } = await import(
  "data:text/javascript," + encodeURIComponent(ts.transpileModule(novelSource, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } }).outputText)
);

const MARKS = `return Object.fromEntries(["qm:open:click", "qm:file:read", "qm:doc:loaded", "qm:firstpage:painted", "qm:layout:complete", "qm:resize:settled", "qm:resize:painted"]
  .map((n) => [n, performance.getEntriesByName(n)[0]?.startTime ?? NaN]));`;
const has = (name) => `return performance.getEntriesByName(${JSON.stringify(name)}).length > 0;`;
/** Records the longest gap between animation frames from now on (the page's longest blocking stretch). */
const WATCH_FRAMES = `
  let last = performance.now(), longest = 0, on = true;
  const tick = (t) => { longest = Math.max(longest, t - last); last = t; if (on) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  window.__qmFrames = () => { on = false; return longest; };`;

async function removeHome(dir) {
  for (let i = 0; i < 20; i++) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return;
    } catch {
      await sleep(250);
    }
  }
}

for (const chars of SIZES) {
  const tmp = mkdtempSync(join(tmpdir(), "qm-reader-desktop-"));
  for (const d of ["home", "data", "cache", "config"]) mkdirSync(join(tmp, d));
  Object.assign(process.env, {
    QM_TEST_TMP: tmp,
    HOME: join(tmp, "home"),
    XDG_DATA_HOME: join(tmp, "data"),
    XDG_CACHE_HOME: join(tmp, "cache"),
    XDG_CONFIG_HOME: join(tmp, "config"),
  });
  const book = join(tmp, "home", `长篇${chars}.txt`);
  writeFileSync(book, makeNovel(chars, Math.max(30, Math.round(chars / 16_000))));
  const dialogs = join(tmp, "dialogs.json");
  writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book] }]));
  const start = () => startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(tmp, "dialogs.log") } });
  let app = await start();
  const lines = [];
  try {
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`, { timeout: 30000 });
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-book"]');`, { timeout: 240000 });
    await app.close();
    app = await start();
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-book"]');`, { timeout: 30000 });
    await app.setWindowRect({ width: 1200, height: 800 });
    await sleep(500);
    const opens = [];
    let cold = null;
    for (let run = 0; run < 3; run++) {
      await app.run(`performance.clearMarks(); document.querySelector('[data-testid="shelf-book"]').click();`);
      await app.waitFor(has("qm:firstpage:painted"), { timeout: 60000 });
      await app.waitFor(has("qm:layout:complete"), { timeout: 240000 });
      const t = await app.run(MARKS);
      opens.push(t["qm:firstpage:painted"] - t["qm:open:click"]);
      if (run === 0) cold = t;
      if (run < 2) {
        await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));`);
        await app.waitFor(`return !!document.querySelector('[data-testid="shelf-book"]');`);
      }
    }
    const warm = [...opens.slice(1)].sort((a, b) => a - b)[0];
    lines.push(
      `  click → first page painted, cold       ${ms(opens[0])} (read ${ms(cold["qm:file:read"] - cold["qm:open:click"])}, decode and blocks ${ms(cold["qm:doc:loaded"] - cold["qm:file:read"])}, layout and paint ${ms(cold["qm:firstpage:painted"] - cold["qm:doc:loaded"])}) (target 250 ms)`,
      `  click → first page painted, warm       best ${ms(warm)} of ${opens.length - 1}`,
      `  click → whole book laid out, cold      ${ms(cold["qm:layout:complete"] - cold["qm:open:click"])} (target for 5M: 4000 ms)`,
    );
    await app.run(`performance.clearMarks(); ${WATCH_FRAMES}`);
    const t0 = await app.run(`return performance.now();`);
    await app.setWindowRect({ width: 1000, height: 760 });
    await app.waitFor(has("qm:resize:painted"), { timeout: 60000 });
    await app.waitFor(has("qm:layout:complete"), { timeout: 240000 });
    const gap = await app.run(`return window.__qmFrames();`);
    const r = await app.run(MARKS);
    lines.push(
      `  resize → settled (debounce)            ${ms(r["qm:resize:settled"] - t0)}`,
      `  resize settled → anchored page painted ${ms(r["qm:resize:painted"] - r["qm:resize:settled"])} (target 100 ms)`,
      `  longest frame gap, resize to complete  ${ms(gap)} (target 50 ms)`,
      `  resize settled → whole book laid out   ${ms(r["qm:layout:complete"] - r["qm:resize:settled"])}`,
    );
  } finally {
    await app.close().catch(() => {});
    await removeHome(tmp);
  }
  console.log(`[bench] reader in the desktop window, ${chars.toLocaleString("en")}-character TXT novel at 1200×800:\n${lines.join("\n")}`);
}
