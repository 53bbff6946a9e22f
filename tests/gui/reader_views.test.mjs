// The reader's page views in the desktop window, with the renderer and compositing the program uses: a curl
// held mid-drag (drawn by WebGL where the window has it, by CSS strips otherwise) must show on the X screen
// the page being turned on the near side of the fold and the next page beyond it; a text book's two-page
// spread and a comic's continuous strip must show on the screen what their canvases hold.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { shownWindows, until } from "./kit/desktop.mjs";
import { CANVAS_PIXELS, captureWindow, comparePageArea, cropReport, windowGeometry } from "./kit/screen.mjs";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURE = join(import.meta.dirname, "../../web/formats/comic/fixtures/book.cbz");
const NOVEL = join(import.meta.dirname, "../../web/formats/fixtures/txt/novel-utf8.txt");
const book = join(HOME, "星海.cbz");
const novel = join(HOME, "长夜.txt");
const dialogs = join(TMP, "dialogs.json");
const shots = process.env.QM_PIXEL_SHOTS ?? join(TMP, "shots");
const MAX_MISMATCH = 0.01;

let app;
let win;

const pageNo = () => app.run(`return document.querySelector(".rd-page-no")?.textContent ?? null;`);
const IDLE = `return document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle";`;

/**
 * Compares the window with a canvas, or with the part of it within `cols` and `rows` (fractions of its
 * width and height).
 */
async function compare(selector, cols = [0, 1], rows = [0, 1]) {
  const report = await app.run(CANVAS_PIXELS(selector));
  assert.ok(report, `${selector} has pixels`);
  return comparePageArea(captureWindow(win), cropReport(report, cols, rows));
}

/** Waits until the window shows the canvas's picture; fails with both pictures saved otherwise. */
async function screenShows(name, selector, cols, rows) {
  const end = Date.now() + 15000;
  let last;
  for (;;) {
    last = await compare(selector, cols, rows);
    if (last.mismatch <= MAX_MISMATCH) return last;
    if (Date.now() > end) break;
    await sleep(250);
  }
  mkdirSync(shots, { recursive: true });
  last.screen.savePng(join(shots, `${name}-window.png`));
  last.canvas.savePng(join(shots, `${name}-canvas.png`));
  assert.fail(`${name}: the window shows ${selector} differently (${(last.mismatch * 100).toFixed(2)} % of its area); pictures in ${shots}`);
}

const mouse = (...args) => execFileSync("xdotool", args.map(String));

const key = (k) => app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(k)}, bubbles: true }));`);
const SPREAD_IDLE = `return document.querySelector(".spread-root")?.getAttribute("data-phase") === "idle";`;

async function backToShelf() {
  await key("Escape");
  await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 15000 });
}

/** Chooses a button of a row of the settings drawer, and closes the drawer. */
async function chooseSetting(row, label) {
  await app.run(`document.querySelector(".rd-settings-toggle").click();`);
  await app.waitFor(`return !!document.querySelector(".rd-settings");`);
  await app.run(`const row = [...document.querySelectorAll(".rd-settings .af-row")].find((r) => r.querySelector(".af-label")?.textContent === ${JSON.stringify(row)});
    [...row.querySelectorAll("button")].find((b) => b.textContent === ${JSON.stringify(label)}).click();`);
  await app.run(`document.querySelector(".rd-settings-toggle").click();`);
  await app.waitFor(`return !document.querySelector(".rd-settings");`);
}

/**
 * The strip page canvas with the most of it in view, and the rows of it in view (fractions of its height, a
 * pixel in from each cut edge).
 */
const STRIP_IN_VIEW = `
  const view = document.querySelector(".strip-view").getBoundingClientRect();
  let best = null;
  for (const c of document.querySelectorAll("canvas.strip-view-page")) {
    const r = c.getBoundingClientRect();
    const top = Math.max(r.top, view.top);
    const bottom = Math.min(r.bottom, view.bottom);
    if (!c.width || bottom - top < 40) continue;
    if (!best || bottom - top > best.shown) best = { page: c.dataset.page, shown: bottom - top, rows: [(top - r.top + 1) / r.height, (bottom - r.top - 1) / r.height] };
  }
  return best;`;

describe("the reader's page views in the desktop window", () => {
  before(async () => {
    copyFileSync(FIXTURE, book);
    copyFileSync(NOVEL, novel);
    for (let c = 3; c <= 12; c++) appendFileSync(novel, `\n第${c}章 夜行\n\n` + "　　少年在长街上慢慢走着，月光照着青石板路，远处传来更夫的梆子声。“你来了？”他问。\n".repeat(24));
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book, novel] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs } });
    await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1300, height: 900 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 2;`, { timeout: 30000 });
    await app.run(`document.querySelector('[data-testid="shelf-book"]:not([data-book-title="长夜"])').click();`);
    await app.waitFor(IDLE, { timeout: 60000 });
  });
  after(async () => {
    await app?.close();
  });

  it("shows a page curl held mid-drag: the page on the near side of the fold, the next page beyond it", async () => {
    const webgl = await app.run(`return document.querySelector(".flip-gl")?.getAttribute("data-on") === "1";`);
    console.log(`# the desktop window draws the curl with ${webgl ? "WebGL" : "CSS strips (no WebGL)"}`);
    // the comic reads right to left by its ComicInfo.xml once the reader has taken it up: → then turns back
    await sleep(1500);
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));`);
    await sleep(2500);
    await app.waitFor(IDLE);
    const rtl = (await pageNo()) === "1";
    const from = Number(await pageNo());
    const stage = await app.run(`const r = document.querySelector(".flip-stage").getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height };`);
    const g = windowGeometry(win);
    const y = Math.round(g.y + stage.y + stage.h / 2);
    const at = (f) => Math.round(g.x + stage.x + stage.w * (rtl ? 1 - f : f));
    mouse("mousemove", at(0.95), y, "mousedown", "1");
    for (const f of [0.9, 0.8, 0.7, 0.65]) {
      mouse("mousemove", at(f), y);
      await sleep(60);
    }
    await app.waitFor(`return document.querySelector(".flip-root")?.getAttribute("data-phase") === "drag";`);
    await sleep(600);
    try {
      // the next page shows beyond the curl's shadow, at the far edge
      await screenShows("curl-beyond", ".flip-back canvas", rtl ? [0, 0.07] : [0.93, 1]);
      // the page being turned lies flat on the near side of the fold (the strips bend it, WebGL does not)
      if (webgl) await screenShows("curl-near", ".flip-front canvas", rtl ? [0.5, 1] : [0, 0.5]);
      const whole = await compare(".flip-front canvas");
      assert.ok(whole.mismatch > 0.05, `the curl changes the page area (${(whole.mismatch * 100).toFixed(1)} % differs from the flat page)`);
    } finally {
      mouse("mousemove", at(0.1), y, "mouseup", "1");
    }
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "${from + 1}" && document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle";`, { timeout: 15000 });
    await screenShows("after-curl", ".flip-front canvas");
  });
  it("shows a text book in the wide window as a two-page spread, each page as painted, also after a turn", async () => {
    await backToShelf();
    await app.run(`performance.clearMarks(); document.querySelector('[data-book-title="长夜"]').click();`);
    await app.waitFor(SPREAD_IDLE, { timeout: 60000 });
    await app.waitFor(`return performance.getEntriesByName("qm:layout:complete").length > 0;`, { timeout: 60000 });
    assert.equal(await pageNo(), "1-2");
    // the spine's shadow lies over the pages' inner edges: compared up to it
    const left = await screenShows("spread-left", ".sp-left .sp-canvas", [0, 0.85]);
    const right = await screenShows("spread-right", ".sp-right .sp-canvas", [0.15, 1]);
    assert.ok(left.ink > 0.01 && right.ink > 0.01, `both pages hold text (ink ${left.ink.toFixed(3)}, ${right.ink.toFixed(3)})`);
    await key("ArrowRight");
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "3-4" && document.querySelector(".spread-root")?.getAttribute("data-phase") === "idle";`, { timeout: 15000 });
    await screenShows("spread-turned-left", ".sp-left .sp-canvas", [0, 0.85]);
    await screenShows("spread-turned-right", ".sp-right .sp-canvas", [0.15, 1]);
    mkdirSync(shots, { recursive: true });
    captureWindow(win).savePng(join(shots, "spread.png"));
  });

  it("shows a comic as a continuous strip, the page in view as painted, also after scrolling", async () => {
    await backToShelf();
    await app.run(`document.querySelector('[data-testid="shelf-book"]:not([data-book-title="长夜"])').click();`);
    await app.waitFor(IDLE, { timeout: 60000 });
    await chooseSetting("漫画模式", "长条");
    await app.waitFor(`return document.querySelectorAll("canvas.strip-view-page").length > 0;`, { timeout: 30000 });
    const strip = async (name) => {
      const seen = await app.waitFor(STRIP_IN_VIEW, { timeout: 15000 });
      return screenShows(name, `canvas.strip-view-page[data-page="${seen.page}"]`, [0, 1], seen.rows);
    };
    // the first page is the cover, one flat purple (#8e44ad), on the screen where the canvas lies
    const top = await strip("strip-top");
    const mid = top.screen.at(Math.floor(top.screen.width / 2), Math.floor(top.screen.height / 2));
    assert.ok(Math.abs(mid[0] - 0x8e) + Math.abs(mid[1] - 0x44) + Math.abs(mid[2] - 0xad) < 48, `the cover's purple on the screen (${mid})`);
    // the next screenful: another page, or the rest of this one, comes into view and is painted
    const before = await app.run(`return document.querySelector(".strip-view").scrollTop;`);
    await key("PageDown");
    await app.waitFor(`return document.querySelector(".strip-view").scrollTop > ${before};`, { timeout: 15000 });
    await sleep(800);
    await strip("strip-scrolled");
    mkdirSync(shots, { recursive: true });
    captureWindow(win).savePng(join(shots, "strip.png"));
    await chooseSetting("漫画模式", "单页");
  });
});
