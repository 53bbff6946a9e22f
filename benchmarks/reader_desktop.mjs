// The reader in the desktop window (WebKitGTK, default renderer, under Xvfb), beside the Chromium figures
// of web/e2e/bench/reader.bench.ts and with the same generated TXT novels (QM_BENCH_SIZES, default 1M, 5M
// and 10M characters). The program that imports the books first opens the smallest once: the first reader
// ever shown in a fresh home pays once for what later runs find cached (where the window composites with
// GL, the shaders of the reader's layers, which Mesa keeps in ~/.cache/mesa_shader_cache), a cost of the
// machine's first open, printed on its own line, which would otherwise land on whichever size is measured
// first. Per size, a freshly started program with the book on the shelf: click → first page painted (cold:
// the first open in the program, once the shelf's start-up warm-up of the reader's font and layout code has
// landed; the time it landed is printed), click → whole book laid out and the longest main-thread stall
// from the first page to then, the web process's memory peak, three window resizes, each to a size not laid
// out before (→ anchored page painted, the longest stall up to that paint and up to the end of the background
// layout, whole book laid out again), then two more opens from the shelf (warm). Times are the
// page's own performance marks (the Chromium bench's), read back through WebKitWebDriver; WebKitGTK has no
// long-task entries, so a stall is the longest gap between the turns of a message-channel heartbeat.
// QM_BENCH_COLD_RUNS=n opens each book cold in n fresh programs and prints their median as well. Once, at
// the first size, the X screen is checked to show the first page the mark says was painted.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { shownWindows, until } from "../tests/gui/kit/desktop.mjs";
import { SHOWN_PAGE_PIXELS, captureWindow, compareShownPage } from "../tests/gui/kit/screen.mjs";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const WEB = join(import.meta.dirname, "..", "web");
const SIZES = (process.env.QM_BENCH_SIZES ?? process.env.QM_BENCH_CHARS ?? "1000000,5000000,10000000").split(",").map(Number);
// how many freshly started programs open each book cold (the first also measures the rest)
const COLD_RUNS = Math.max(1, Number(process.env.QM_BENCH_COLD_RUNS ?? 1));
const TMP = process.env.QM_TEST_TMP;
const dialogs = join(TMP, "dialogs.json");
const env = { QM_TEST_DIALOG_SCRIPT: dialogs, WEBKIT_DISABLE_DMABUF_RENDERER: "0" };

// the Chromium bench's novel generator, compiled from its TypeScript source
const ts = (await import(pathToFileURL(join(WEB, "node_modules", "typescript", "lib", "typescript.js")).href)).default;
const novelJs = ts.transpileModule(readFileSync(join(WEB, "e2e", "pages", "formats", "novel.ts"), "utf8"), {
  compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
}).outputText;
const { makeNovel } = await import("data:text/javascript," + encodeURIComponent(novelJs));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ms = (n) => `${n.toFixed(1)} ms`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const MARKS = ["qm:open:click", "qm:file:read", "qm:doc:loaded", "qm:firstpage:painted", "qm:layout:complete", "qm:resize:settled", "qm:resize:painted"];
const marksOf = (app) =>
  app.run(`return Object.fromEntries(${JSON.stringify(MARKS)}.map((n) => [n, performance.getEntriesByName(n)[0]?.startTime ?? null]));`);
const waitMark = (app, name, timeout = 60000) =>
  app.waitFor(`return performance.getEntriesByName(${JSON.stringify(name)}).length > 0;`, { timeout, interval: 20 });

/** Starts the heartbeat that records the main-thread stalls from now on (the gaps over 10 ms, with their start). */
const watchStalls = (app) =>
  app.run(`
    const ch = new MessageChannel();
    let last = performance.now(), on = true;
    const gaps = [];
    ch.port1.onmessage = () => {
      const t = performance.now();
      if (t - last > 10) gaps.push([last, t - last]);
      last = t;
      if (on) ch.port2.postMessage(0);
    };
    ch.port2.postMessage(0);
    window.__qmStalls = () => ((on = false), gaps);
    return true;`);
/** Stops the heartbeat: the longest stall, and the longest that began before `until` (a page time, ms). */
const stopStalls = async (app, until = Infinity) => {
  const gaps = (await app.run(`return window.__qmStalls ? window.__qmStalls() : [];`)) ?? [];
  const longest = (gs) => Math.max(0, ...gs.map(([, d]) => d));
  return { all: longest(gaps), before: longest(gaps.filter(([start]) => start < until)) };
};
const longestStall = async (app) => (await stopStalls(app)).all;

function procStatus(pid) {
  try {
    return readFileSync(`/proc/${pid}/status`, "utf8");
  } catch {
    return "";
  }
}
/** The program's web process: the WebKitWebProcess whose ancestors include one of the program's processes. */
function webProcess() {
  const appPids = new Set(readFileSync(join(TMP, "app.pids"), "utf8").split("\n").filter(Boolean).map(Number));
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    if (!/^Name:\s+WebKitWebProces/m.test(procStatus(name))) continue;
    for (let pid = Number(name); pid > 1; ) {
      const ppid = Number(/^PPid:\s+(\d+)/m.exec(procStatus(pid))?.[1] ?? 0);
      if (appPids.has(ppid)) return Number(name);
      pid = ppid;
    }
  }
  return null;
}
const peakMiB = (pid) => Number(/^VmHWM:\s+(\d+) kB/m.exec(procStatus(pid))?.[1] ?? NaN) / 1024;

/**
 * Opens the book on the shelf and waits for its first page; the marks of the open, and `clickTask`: how long
 * the click itself kept the page's thread (the reader's first render and the effects React runs with it).
 */
async function open(app, selector) {
  const clickTask = await app.run(
    `performance.clearMarks(); const t = performance.now(); document.querySelector(${JSON.stringify(selector)}).click(); return performance.now() - t;`,
  );
  await waitMark(app, "qm:firstpage:painted");
  return { ...(await marksOf(app)), clickTask };
}

async function backToShelf(app) {
  await app.run(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
  await app.waitFor(`return !!document.querySelector('[data-testid="shelf-book"]');`, { timeout: 30000 });
}

// the books onto the shelf, in a program of their own
const books = SIZES.map((chars) => join(process.env.HOME, `长篇${chars}.txt`));
SIZES.forEach((chars, i) => writeFileSync(books[i], makeNovel(chars, Math.max(30, Math.round(chars / 16_000)))));
writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: books }]));
const importer = await startApp({ env });
try {
  await importer.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
  await importer.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click(); return true;`);
  await importer.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === ${SIZES.length};`, { timeout: 240000 });
  await sleep(3000); // the shelf's save lands before the program ends
  const smallest = Math.min(...SIZES);
  const first = await open(importer, `[data-testid="shelf-book"][data-book-title="长篇${smallest}"]`);
  console.log(
    `[bench] the first reader shown in a fresh home (its GL shaders compiled and cached), ${smallest.toLocaleString("en")} characters: ` +
      `click → first page painted ${ms(first["qm:firstpage:painted"] - first["qm:open:click"])}`,
  );
  await backToShelf(importer);
  await sleep(1000); // the reading position's save lands before the program ends
} finally {
  await importer.close();
}

/** A freshly started program showing the shelf with `book` at 1200×800, once its reader warm-up has landed. */
async function freshProgram(book) {
  const app = await startApp({ env });
  try {
    await app.waitFor(`return !!document.querySelector(${JSON.stringify(book)});`, { timeout: 30000 });
    const [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1200, height: 800 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await sleep(500);
    await waitMark(app, "qm:reader:warm", 30000);
    return { app, win };
  } catch (err) {
    await app.close();
    throw err;
  }
}

// three window sizes after the first one's layout: the layout cache keeps two, so each is laid out anew
const RESIZES = [
  [1000, 760],
  [1100, 780],
  [1200, 800],
];

const clickToFirstPage = (m) => m["qm:firstpage:painted"] - m["qm:open:click"];

let screenChecked = false;
for (const chars of SIZES) {
  const BOOK = `[data-testid="shelf-book"][data-book-title="长篇${chars}"]`;
  const { app, win } = await freshProgram(BOOK);
  const lines = [];
  const colds = [];
  try {
    const warmedAt = await app.run(`return performance.getEntriesByName("qm:reader:warm")[0].startTime;`);
    const pid = webProcess();
    const shelfPeak = pid ? peakMiB(pid) : NaN;

    // the heartbeat keeps a task waiting, which holds WebKitGTK's painting back: it starts once the first
    // page is painted, so the cold opening is timed as a user meets it
    const cold = await open(app, BOOK);
    await watchStalls(app);
    colds.push(clickToFirstPage(cold));
    const step = (m) => `read ${ms(m["qm:file:read"] - m["qm:open:click"])}, decode and blocks ${ms(m["qm:doc:loaded"] - m["qm:file:read"])}, layout and paint ${ms(m["qm:firstpage:painted"] - m["qm:doc:loaded"])}`;
    lines.push(`  reader warm-up on the shelf landed      ${ms(warmedAt)} after the page's start`);
    lines.push(`  click → first page painted, cold       ${ms(cold["qm:firstpage:painted"] - cold["qm:open:click"])} (${step(cold)}) (target 250 ms)`);
    lines.push(`  the click's own task (reader mounted)  ${ms(cold.clickTask)}`);
    if (!screenChecked) {
      // the X screen shows the page the mark reports: the window's page area equals the front canvas
      screenChecked = true;
      const seen = Date.now();
      let shown = -1;
      const captures = [];
      while (Date.now() - seen < 10000) {
        const report = await app.run(`if (document.querySelector(".flip-root, .spread-root")?.getAttribute("data-phase") !== "idle") return null; ${SHOWN_PAGE_PIXELS}`).catch(() => null);
        if (!report) continue;
        const t0 = Date.now();
        const cmp = compareShownPage(captureWindow(win), report);
        captures.push(Date.now() - t0);
        if (cmp.ink > 0.01 && cmp.mismatch <= 0.002) {
          shown = Date.now() - seen;
          break;
        }
      }
      lines.push(
        shown >= 0
          ? `  the X screen shows that page            ${shown} ms after the mark was read (one screen check takes about ${median(captures)} ms)`
          : `  the X screen did not show that page within 10 s of the mark`,
      );
    }
    await waitMark(app, "qm:layout:complete", 300000);
    const done = await marksOf(app);
    lines.push(`  click → whole book laid out, cold      ${ms(done["qm:layout:complete"] - done["qm:open:click"])} (target for 5M: 4000 ms); longest stall from the first page on ${ms(await longestStall(app))}`);
    await sleep(2000);
    if (pid) lines.push(`  web process memory peak (VmHWM)        ${peakMiB(pid).toFixed(0)} MiB once laid out (${shelfPeak.toFixed(0)} MiB on the shelf before, +${(peakMiB(pid) - shelfPeak).toFixed(0)} MiB)`);

    // new window sizes, none of them a cached layout: the anchored page from a provisional layout, the whole
    // book behind it; the longest stall up to the anchored page's paint (the resize's own figure), and up to
    // the end of the background layout
    const resizes = [];
    for (const [width, height] of RESIZES) {
      await app.waitFor(`return document.querySelector(".flip-root, .spread-root")?.getAttribute("data-phase") === "idle";`);
      await sleep(500);
      await app.run(`performance.clearMarks(); return true;`);
      await watchStalls(app);
      await app.invoke("__test_resize", { width, height });
      await waitMark(app, "qm:resize:painted");
      await waitMark(app, "qm:layout:complete", 300000);
      const r = await marksOf(app);
      const stalls = await stopStalls(app, r["qm:resize:painted"]);
      resizes.push({ painted: r["qm:resize:painted"] - r["qm:resize:settled"], toPainted: stalls.before, toComplete: stalls.all, whole: r["qm:layout:complete"] - r["qm:resize:settled"] });
    }
    const spread = (key) => `median ${ms(median(resizes.map((x) => x[key])))}, max ${ms(Math.max(...resizes.map((x) => x[key])))} (${resizes.map((x) => x[key].toFixed(0)).join(", ")} ms)`;
    lines.push(
      `  ${resizes.length} resizes (${RESIZES.map(([w, h]) => `${w}×${h}`).join(", ")}), each a new layout:`,
      `  resize settled → anchored page painted ${spread("painted")} (target 100 ms)`,
      `  longest stall, resize → page painted   ${spread("toPainted")} (target 50 ms)`,
      `  longest stall, resize → whole book     ${spread("toComplete")}`,
      `  resize settled → whole book laid out   ${spread("whole")}`,
    );

    const warm = [];
    for (let run = 0; run < 2; run++) {
      await backToShelf(app);
      const m = await open(app, BOOK);
      warm.push(m["qm:firstpage:painted"] - m["qm:open:click"]);
    }
    lines.push(`  click → first page painted, warm       median ${ms(median(warm))} of ${warm.length} (${warm.map((w) => w.toFixed(0)).join(", ")} ms)`);
  } finally {
    await app.close();
  }
  // more fresh programs, each opening the book once: a cold figure that one busy moment of the machine moves less
  while (colds.length < COLD_RUNS) {
    const fresh = await freshProgram(BOOK);
    try {
      colds.push(clickToFirstPage(await open(fresh.app, BOOK)));
    } finally {
      await fresh.app.close();
    }
  }
  if (colds.length > 1) {
    lines.splice(2, 0, `  click → first page painted, cold       median ${ms(median(colds))} of ${colds.length} fresh programs (${colds.map((c) => c.toFixed(0)).join(", ")} ms)`);
  }
  console.log(`[bench] reader in the desktop window (WebKitGTK), ${chars.toLocaleString("en")}-character TXT novel at 1200×800:\n${lines.join("\n")}`);
}
