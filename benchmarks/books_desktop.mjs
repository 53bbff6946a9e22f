// The EPUB and comic benchmark in the desktop window (WebKitGTK, default renderer, under Xvfb): the
// generated 300-chapter EPUB and 200-page CBZ (bench_books.mjs), or with `--pdf <file>` that PDF (pdf.sh
// passes the novel its Chromium part printed), are imported by path, then each is opened
// by a click: once in the fresh home the import made (printed on its own line), then in a freshly started
// program for each book, the program's first open once the shelf's idle warm-ups have landed (cold), then
// two more (warm). The figures are the page's own
// performance marks read back through the driver (click → file read → document loaded → first page painted,
// plus the loaders' marks); each open is also confirmed on the X screen (the window's page area equals the
// front canvas's pixels), which is polled and so exact only to one capture (printed beside it). The EPUB is
// opened a fourth time for click → whole book laid out and the longest main-thread stall from the click to
// the layout's end: WebKitGTK has no long-task entries, so a stall is a gap between the turns of a
// message-channel heartbeat (garbage collection included); the heartbeat keeps a task waiting, which holds
// WebKitGTK's painting back, so the openings timed to their first page run without it.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { shownWindows, until } from "../tests/gui/kit/desktop.mjs";
import { SHOWN_PAGE_PIXELS, captureWindow, compareShownPage } from "../tests/gui/kit/screen.mjs";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
/** The books on the shelf: a card is titled by the file name, or by the book's own title where the import reads it. */
function shelfBooks() {
  const pdf = process.argv.indexOf("--pdf");
  if (pdf > 0) return [{ file: process.argv[pdf + 1], titles: null, label: `PDF ${basename(process.argv[pdf + 1])}`, target: 500 }];
  const books = JSON.parse(execFileSync("node", [join(import.meta.dirname, "bench_books.mjs"), join(process.env.HOME, "书库")], { encoding: "utf8" }));
  return [
    { file: books.epub, titles: ["长篇300章", "长篇三百章"], label: "EPUB, 300 chapters, 8M characters", target: 400, flow: true },
    { file: books.cbz, titles: ["漫画200页", "基准漫画"], label: "CBZ, 200 pages of 1200×1800", target: 300 },
  ];
}
const shelf = shelfBooks();
const dialogs = join(TMP, "dialogs.json");
writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: shelf.map((b) => b.file) }]));
const CARDS = `return document.querySelectorAll('[data-testid="shelf-book"]').length === ${shelf.length};`;

const env = { QM_TEST_DIALOG_SCRIPT: dialogs, WEBKIT_DISABLE_DMABUF_RENDERER: "0" };
const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
let app = await startApp({ env });
let win;
/** The started program's window at 1200×800 in the screen's corner, once it shows the shelf. */
async function placeWindow() {
  await app.waitFor(SHELF, { timeout: 30000 });
  [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
  await app.invoke("__test_resize", { width: 1200, height: 800 });
  execFileSync("xdotool", ["windowmove", win, "0", "0"]);
}
try {
  await placeWindow();
  await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
  await app.waitFor(CARDS, { timeout: 240000 });
  const captures = [];
  /**
   * Click on the card → first page: the page's own marks (click, file read, document loaded, first page
   * painted, and any loader marks), read back through the driver, and the X screen's confirmation that the
   * window shows that page (a poll, so exact only to one capture).
   */
  async function openShown(titles) {
    await app.run(`performance.clearMarks(); performance.clearMeasures();`);
    const start = Date.now();
    await app.run(`const titles = ${JSON.stringify(titles)}; [...document.querySelectorAll('[data-testid="shelf-book"]')].find((c) => !titles || titles.includes(c.dataset.bookTitle)).click();`);
    for (;;) {
      const report = await app.run(`if (!performance.getEntriesByName("qm:firstpage:painted").length || document.querySelector(".flip-root, .spread-root")?.getAttribute("data-phase") !== "idle") return null; ${SHOWN_PAGE_PIXELS}`).catch(() => null);
      if (report) {
        const t0 = Date.now();
        const cmp = compareShownPage(captureWindow(win), report);
        captures.push(Date.now() - t0);
        if (cmp.ink > 0.01 && cmp.mismatch <= 0.002) break;
      }
      if (Date.now() - start > 60000) throw new Error(`the first page of ${titles?.[0] ?? "the book"} never showed in the window`);
      // the marks time the opening; polling gently keeps the driver's calls from competing with it
      await sleep(100);
    }
    const screen = Date.now() - start;
    const marks = await app.run(`const c = performance.getEntriesByName("qm:open:click")[0]?.startTime ?? NaN;
      return performance.getEntriesByType("mark").map((m) => [m.name, Math.round(m.startTime - c)]);`);
    const first = marks.find(([n]) => n === "qm:firstpage:painted")?.[1] ?? NaN;
    return { first, screen, marks };
  }
  /** Click on the card → whole book laid out, and the longest main-thread stall from the click to the layout's end. */
  async function layoutStall(titles) {
    await app.run(`performance.clearMarks(); performance.clearMeasures();`);
    // every gap of over 16 ms between the heartbeat's turns, as [start, end]
    await app.run(`
      const ch = new MessageChannel();
      let last = performance.now();
      const gaps = [];
      ch.port1.onmessage = () => {
        const t = performance.now();
        if (t - last > 16) gaps.push([last, t]);
        last = t;
        if (window.__qmStalls === gaps) ch.port2.postMessage(0);
      };
      window.__qmStalls = gaps;
      ch.port2.postMessage(0);`);
    await app.run(`const titles = ${JSON.stringify(titles)}; [...document.querySelectorAll('[data-testid="shelf-book"]')].find((c) => !titles || titles.includes(c.dataset.bookTitle)).click();`);
    await app.waitFor(`return performance.getEntriesByName("qm:layout:complete").length > 0;`, { timeout: 300000, interval: 200 });
    // the longest gap between the click and the layout's end (a gap over either edge counts for its part inside)
    return app.run(`
      const gaps = window.__qmStalls;
      window.__qmStalls = null;
      const from = performance.getEntriesByName("qm:open:click")[0].startTime;
      const to = performance.getEntriesByName("qm:layout:complete")[0].startTime;
      const inside = gaps.map(([a, b]) => Math.min(b, to) - Math.max(a, from)).filter((d) => d > 0);
      return { layout: Math.round(to - from), stall: Math.round(Math.max(0, ...inside)), over50: inside.filter((d) => d > 50).length };`);
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const backToShelf = async () => {
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
    await app.waitFor(SHELF, { timeout: 30000 });
  };
  // The first opening of each book in this fresh home: the engine compiles the GL shaders its pages need
  // (Mesa keeps them in ~/.cache for every later run; under Xvfb's software GL that takes long) and looks up
  // their fonts, a cost of the machine's first opening, printed on its own line.
  const firstEver = [];
  for (const { titles } of shelf) {
    firstEver.push((await openShown(titles)).first);
    await backToShelf();
  }
  await sleep(1000); // the reading positions' save lands before the program ends
  const lines = [];
  for (const [b, { titles: title, label, target, flow }] of shelf.entries()) {
    const shown = [];
    // a freshly started program per book: its cold opening is the program's first
    await app.close();
    app = await startApp({ env });
    await placeWindow();
    await app.waitFor(CARDS, { timeout: 30000 });
    lines.push(`  ${label}: the first opening in a fresh home (GL shaders compiled and cached) ${firstEver[b]} ms`);
    // the cold opening is the first after the shelf's idle warm-ups (the reader's and the formats' engines)
    const warmed = [];
    for (const name of ["qm:reader:warm", "qm:formats:warm"]) {
      await app.waitFor(`return performance.getEntriesByName(${JSON.stringify(name)}).length > 0;`, { timeout: 30000 });
      warmed.push(`${name.slice(3)} ${Math.round(await app.run(`return performance.getEntriesByName(${JSON.stringify(name)})[0].startTime;`))} ms`);
    }
    for (let r = 0; r < 3; r++) {
      shown.push(await openShown(title));
      await backToShelf();
    }
    const firsts = shown.map((s) => s.first);
    lines.push(`  ${label}: click → first page painted, cold ${firsts[0]} ms, warm median ${median(firsts.slice(1))} ms (${firsts.join(", ")} ms; target ${target} ms); the X screen showed it by ${shown.map((s) => s.screen).join(", ")} ms; the shelf's warm-ups landed (after the page's start) ${warmed.join(", ")}`);
    const whole = flow ? await layoutStall(title) : null;
    if (whole) {
      await backToShelf();
      lines.push(`  ${label}: click → whole book laid out (a fourth opening) ${whole.layout} ms (target 10000 ms); longest main-thread stall meanwhile ${whole.stall} ms, ${whole.over50} over 50 ms (target 50 ms)`);
    }
    for (const [i, s] of shown.entries()) {
      lines.push(`    ${i === 0 ? "cold" : "warm"}: ${s.marks.filter(([n]) => n !== "qm:open:click").map(([n, t]) => `${n.replace(/^qm:/, "")} ${t}`).join(" · ")}`);
    }
  }
  console.log(`desktop window (WebKitGTK) at 1200×800, from the page's marks (one screen check takes about ${median(captures)} ms):\n${lines.join("\n")}`);
} finally {
  await app.close();
}
