// The page curl in the desktop window, with the renderer and compositing the program uses: a curl held
// mid-drag (drawn by WebGL where the window has it, by CSS strips otherwise) must show on the X screen the
// page being turned on the near side of the fold and the next page beyond it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { shownWindows, until } from "./kit/desktop.mjs";
import { CANVAS_PIXELS, captureWindow, comparePageArea, windowGeometry } from "./kit/screen.mjs";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURE = join(import.meta.dirname, "../../web/formats/comic/fixtures/book.cbz");
const book = join(HOME, "星海.cbz");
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
  const x0 = Math.floor(report.pw * cols[0]);
  const x1 = Math.ceil(report.pw * cols[1]);
  const y0 = Math.floor(report.ph * rows[0]);
  const y1 = Math.ceil(report.ph * rows[1]);
  const src = Buffer.from(report.data, "base64");
  const out = Buffer.alloc((x1 - x0) * (y1 - y0) * 3);
  for (let y = y0; y < y1; y++) src.copy(out, (y - y0) * (x1 - x0) * 3, (y * report.pw + x0) * 3, (y * report.pw + x1) * 3);
  const cut = {
    ...report,
    pw: x1 - x0,
    ph: y1 - y0,
    data: out.toString("base64"),
    x: report.x + (report.w * x0) / report.pw,
    y: report.y + (report.h * y0) / report.ph,
    w: (report.w * (x1 - x0)) / report.pw,
    h: (report.h * (y1 - y0)) / report.ph,
  };
  return comparePageArea(captureWindow(win), cut);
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

describe("the page curl in the desktop window", () => {
  before(async () => {
    copyFileSync(FIXTURE, book);
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs } });
    await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1300, height: 900 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 1;`, { timeout: 30000 });
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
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
});
