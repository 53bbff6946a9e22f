// The reader's views in the desktop window (WebKitGTK, default renderer, under Xvfb; GDK_SCALE sets the
// device pixel ratio): page-curl frame intervals over the generated comic, WebGL where the window has it,
// and the strip's rendered pixels while a 300-page PDF scrolls by. The Chromium twin:
// web/e2e/bench/readerViews.bench.ts; both through benchmarks/reader_views.sh.
import { execFileSync } from "node:child_process";
import { copyFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { shownWindows, until } from "../tests/gui/kit/desktop.mjs";
import { startApp } from "../tests/gui/kit/webdriver.mjs";
import { CURL_FRAMES, frameStats, makeLongPdf, STRIP_SCROLL } from "./reader_views_probe.mjs";

const TURNS = Number(process.env.QM_BENCH_TURNS ?? 12);
const PAGES = Number(process.env.QM_BENCH_PAGES ?? 300);
const TMP = process.env.QM_TEST_TMP;
const comic = join(process.env.HOME, "星海.cbz");
const pdf = join(process.env.HOME, `长卷${PAGES}.pdf`);
const dialogs = join(TMP, "dialogs.json");
copyFileSync(join(import.meta.dirname, "../web/formats/comic/fixtures/book.cbz"), comic);
writeFileSync(pdf, makeLongPdf(PAGES));
writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [comic] }, { dialog: "open", answer: [pdf] }]));

const app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs } });
// the page scripts below run for minutes (300 pages scrolled by), beyond WebDriver's default script timeout
await app.setTimeouts({ script: 30 * 60 * 1000 });
const inPage = (body) => app.run(`return (async () => { ${body} })();`);
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
/** The desktop build has no test hooks: settings are chosen in the reader's drawer, as a user does. */
async function chooseSetting(row, label) {
  await app.run(`document.querySelector(".rd-settings-toggle").click();`);
  await app.waitFor(`return !!document.querySelector(".rd-settings");`);
  await app.run(`const row = [...document.querySelectorAll(".rd-settings .af-row")].find((r) => r.querySelector(".af-label")?.textContent === ${JSON.stringify(row)});
    const button = [...row.querySelectorAll("button")].find((b) => b.textContent === ${JSON.stringify(label)});
    if (!button.classList.contains("on")) button.click();`);
  await app.run(`document.querySelector(".rd-settings-toggle").click();`);
  await app.waitFor(`return !document.querySelector(".rd-settings");`);
}
const pageCount = () => app.run(`return Number(/\\/ (\\d+)/.exec(document.querySelector(".rd-page-count")?.textContent ?? "")?.[1] ?? 0);`);
try {
  await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
  const [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
  await app.invoke("__test_resize", { width: 1200, height: 800 });
  execFileSync("xdotool", ["windowmove", win, "0", "0"]);
  const open = async (n, title) => {
    await app.navigate("quillmar://localhost/index.html");
    await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
    if (n === 0) await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    else await app.run(`document.querySelector('[data-testid="shelf-dropzone"]').click();`);
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === ${n + 1};`, { timeout: 120000 });
    await app.run(`[...document.querySelectorAll('[data-testid="shelf-book"]')].find((b) => b.textContent.includes(${JSON.stringify(title)})).click();`);
    await app.waitFor(`return !!document.querySelector(".flip-root, .spread-root, .strip-view") && /\\/ [1-9]/.test(document.querySelector(".rd-page-count")?.textContent ?? "");`, { timeout: 60000 });
  };

  await open(0, "星海");
  // the comic's own right-to-left direction is taken up once it is open; the turns run left to right
  await pause(1500);
  await chooseSetting("翻页效果", "仿真卷页");
  await chooseSetting("漫画模式", "单页");
  await chooseSetting("阅读方向", "左→右");
  await pause(800);
  const r = await inPage(CURL_FRAMES(TURNS));
  console.log(`curl, desktop window, dpr ${r.dpr}${r.webgl ? ", WebGL" : ", strips"}: ${frameStats(r.intervals)}`);

  await open(1, "长卷");
  const count = await pageCount();
  await chooseSetting("PDF 模式", "滚动");
  await app.waitFor(`return document.querySelectorAll(".strip-view .strip-view-page").length > 0;`, { timeout: 30000 });
  const s = await inPage(STRIP_SCROLL);
  console.log(
    `strip, desktop window, dpr ${r.dpr}, ${count} pages in ${s.seconds.toFixed(1)} s: at most ${(s.most / 1e6).toFixed(1)} Mpx kept (${((s.most * 4) / 2 ** 20).toFixed(0)} MiB), ${(s.end / 1e6).toFixed(1)} Mpx at the end, ${s.mounted} page canvases mounted`,
  );
} finally {
  await app.close();
}
