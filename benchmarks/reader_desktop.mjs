// The reader in the desktop window (WebKitGTK, default renderer, under Xvfb): a generated
// 5,000,000-character TXT novel already on the shelf is opened by a click, and the time until the window
// shows the first page (the X screen's page area equals the front canvas's pixels) is measured, median
// of N runs. The screen is polled, so a figure is exact to one capture (printed beside it).
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { shownWindows, until } from "../tests/gui/kit/desktop.mjs";
import { CANVAS_PIXELS, captureWindow, comparePageArea } from "../tests/gui/kit/screen.mjs";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const runs = Number(process.argv[2] ?? 5);
const CHARS = Number(process.env.QM_BENCH_CHARS ?? 5_000_000);
const TMP = process.env.QM_TEST_TMP;
const book = join(process.env.HOME, "长篇.txt");
const dialogs = join(TMP, "dialogs.json");

const para = "　　少年在长街上慢慢走着，月光照着青石板路，远处传来更夫的梆子声。他停下脚步，回头望了一眼灯火。\n";
let text = "";
for (let c = 1; text.length < CHARS; c++) text += `第${c}章 夜行\n\n` + para.repeat(60);
writeFileSync(book, text.slice(0, CHARS));
writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book] }]));

const app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, WEBKIT_DISABLE_DMABUF_RENDERER: "0" } });
try {
  await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
  const [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
  await app.invoke("__test_resize", { width: 1200, height: 800 });
  execFileSync("xdotool", ["windowmove", win, "0", "0"]);
  await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
  await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 1;`, { timeout: 120000 });
  // the import's save is given time to land before the first reload (builds before the chained saves
  // could lose an import reloaded at once, and the memory figure below compares with such a build)
  await new Promise((r) => setTimeout(r, 3000));
  const shown = [];
  const captures = [];
  for (let r = 0; r < runs; r++) {
    await app.navigate("quillmar://localhost/index.html");
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-book"]');`, { timeout: 30000 });
    const start = Date.now();
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    for (;;) {
      const report = await app.run(`if (document.querySelector(".flip-root")?.getAttribute("data-phase") !== "idle") return null; ${CANVAS_PIXELS(".flip-front canvas")}`).catch(() => null);
      if (report) {
        const t0 = Date.now();
        const cmp = comparePageArea(captureWindow(win), report);
        captures.push(Date.now() - t0);
        if (cmp.ink > 0.01 && cmp.mismatch <= 0.002) break;
      }
      if (Date.now() - start > 60000) throw new Error("the first page never showed in the window");
    }
    shown.push(Date.now() - start);
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  // 0 runs: only the memory figure below
  if (runs > 0) console.log(`desktop window (WebKitGTK): click → first page visible, ${CHARS.toLocaleString("en")} characters: median ${median(shown)} ms of ${runs} (${shown.join(", ")} ms; one screen check takes about ${median(captures)} ms)`);
} finally {
  await app.close();
}

// The page side's memory peak while opening the novel: a fresh program (the book already on the shelf),
// the web process's peak resident size (VmHWM) on the shelf and again once the first page shows and the
// layout has had a few seconds to go on. The web process is the WebKitWebProcess child of our program.
function procStatus(pid) {
  try {
    return readFileSync(`/proc/${pid}/status`, "utf8");
  } catch {
    return "";
  }
}
function webProcess() {
  const appPids = new Set(readFileSync(join(TMP, "app.pids"), "utf8").split("\n").filter(Boolean).map(Number));
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const status = procStatus(name);
    if (!/^Name:\s+WebKitWebProces/m.test(status)) continue;
    // Walk up the parents until one of the program's own processes (or the top) is reached.
    for (let pid = Number(name); pid > 1; ) {
      const ppid = Number(/^PPid:\s+(\d+)/m.exec(procStatus(pid))?.[1] ?? 0);
      if (appPids.has(ppid)) return Number(name);
      pid = ppid;
    }
  }
  throw new Error("no web process of the program found");
}
const peakMiB = (pid) => Number(/^VmHWM:\s+(\d+) kB/m.exec(procStatus(pid))?.[1] ?? NaN) / 1024;

const again = await startApp({ env: { WEBKIT_DISABLE_DMABUF_RENDERER: "0" } });
try {
  await again.waitFor(`return !!document.querySelector('[data-testid="shelf-book"]');`, { timeout: 30000 });
  const pid = webProcess();
  const before = peakMiB(pid);
  await again.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
  await again.waitFor(`return document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle";`, { timeout: 180000 });
  await new Promise((r) => setTimeout(r, 3000));
  const after = peakMiB(pid);
  console.log(`desktop window (WebKitGTK): page-side memory peak (web process VmHWM) opening ${CHARS.toLocaleString("en")} characters: ${after.toFixed(0)} MiB (${before.toFixed(0)} MiB on the shelf before, +${(after - before).toFixed(0)} MiB)`);
} finally {
  await again.close();
}
