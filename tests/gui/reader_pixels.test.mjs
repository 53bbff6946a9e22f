// The reader as the user sees it in the desktop window: after each of the reader's main paths (first page,
// a turn by key and by click, zoom out and in, a window resize, a reload) the page area on the X screen
// must show what the front canvas holds — no shifted, clipped, stale or blank page. The window runs with
// WebKitGTK's default renderer and compositing, as it does for users. The reader's main end-to-end paths
// (open, turn, reload keeps the place, bookmark) run here too, in the product's own engine.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { shownWindows, until } from "./kit/desktop.mjs";
import { PAGES_IDLE } from "./kit/reader.mjs";
import { captureWindow, windowGeometry } from "./kit/screen.mjs";
import { startApp } from "./kit/webdriver.mjs";
import { READER_IDLE as IDLE, screenShowsPage as kitScreenShowsPage } from "./kit/pageCheck.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURE = join(import.meta.dirname, "../../web/formats/fixtures/txt/novel-utf8.txt");
const book = join(HOME, "长夜.txt");
const dialogs = join(TMP, "dialogs.json");
/** Where a failing check leaves the window's and the canvas's pictures. */
const shots = process.env.QM_PIXEL_SHOTS ?? join(TMP, "shots");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const pageNo = `return document.querySelector(".rd-page-no")?.textContent ?? null;`;

let app;
let win;

/** The kit's check of this window: fails with the pictures left in `shots`. */
const screenShowsPage = (name, timeout = 15000, { layered = false } = {}) => kitScreenShowsPage(app, win, name, { timeout, layered, shots });

const key = (k) => app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(k)}, bubbles: true }));`);

describe("the reader in the desktop window shows what it paints", () => {
  before(async () => {
    copyFileSync(FIXTURE, book);
    for (let c = 3; c <= 30; c++) appendFileSync(book, `\n第${c}章 夜行\n\n` + "　　少年在长街上慢慢走着，月光照着青石板路，远处传来更夫的梆子声。“你来了？”他问。\n".repeat(24));
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs } });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1500, height: 1000 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 1;`);
    // These checks are of the single-page view (a spread's are in reader_views): the wide window would
    // show the text book two pages at a time, so "单双页" is set to "单页" in the drawer and the book closed.
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(PAGES_IDLE, { timeout: 30000 });
    await app.run(`document.querySelector(".rd-settings-toggle").click();`);
    await app.waitFor(`return !!document.querySelector(".rd-settings");`);
    await app.run(`const row = [...document.querySelectorAll(".rd-settings .af-row")].find((r) => r.querySelector(".af-label")?.textContent === "单双页");
      [...row.querySelectorAll("button")].find((b) => b.textContent === "单页").click();`);
    await app.waitFor(IDLE, { timeout: 30000 });
    await app.run(`document.querySelector(".rd-back").click();`);
    await app.waitFor(SHELF, { timeout: 30000 });
  });
  after(async () => {
    await app?.close();
  });

  it("shows the first page after opening", async () => {
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(IDLE, { timeout: 30000 });
    assert.equal(await app.run(pageNo), "1");
    await screenShowsPage("first-page");
  });

  it("shows the next page after → and after a click on the right half, with no trace of the page before", async () => {
    await key("ArrowRight");
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "2";`);
    await screenShowsPage("after-key-turn");
    const stage = await app.run(`const r = document.querySelector(".flip-stage").getBoundingClientRect(); return { x: r.left + r.width * 0.8, y: r.top + r.height / 2 };`);
    const g = windowGeometry(win);
    execFileSync("xdotool", ["mousemove", String(Math.round(g.x + stage.x)), String(Math.round(g.y + stage.y)), "click", "1"]);
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "3";`);
    await screenShowsPage("after-click-turn");
  });

  it("shows the page after zooming out and in", async () => {
    await key("-");
    await app.waitFor(`return document.querySelector(".rd-zoom-value")?.textContent !== "适应";`);
    await screenShowsPage("zoomed-out");
    await key("-");
    await screenShowsPage("zoomed-out-more");
    await key("+");
    await key("+");
    await screenShowsPage("zoomed-in");
    await key("0");
    await app.waitFor(`return document.querySelector(".rd-zoom-value")?.textContent === "适应";`);
  });

  it("shows the page after the window is resized", async () => {
    const before = await app.run(`return document.querySelector(".flip-stage").getBoundingClientRect().width;`);
    await app.invoke("__test_resize", { width: 1100, height: 800 });
    await app.waitFor(`return document.querySelector(".flip-stage").getBoundingClientRect().width !== ${before};`, { timeout: 15000 });
    await screenShowsPage("resized");
  });

  it("keeps the place across a reload and shows it, and sets and jumps to a bookmark", async () => {
    const from = Number(await app.run(pageNo));
    await key("ArrowRight");
    const here = String(from + 1);
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "${here}" && document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle";`);
    await sleep(1500); // the place is written 700 ms after a turn
    await app.navigate("quillmar://localhost/index.html");
    await app.waitFor(SHELF, { timeout: 30000 });
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "${here}";`, { timeout: 30000 });
    await screenShowsPage("after-reload");
    // a bookmark on this page, then away and back through the bookmarks panel
    await app.run(`document.querySelector('[title="书签"]').click();`);
    await app.waitFor(`return !!document.querySelector(".bm-panel .bm-add");`);
    await app.run(`document.querySelector(".bm-panel .bm-add").click();`);
    await app.waitFor(`return document.querySelectorAll(".bm-panel .bm-item").length === 1;`);
    await key("Home");
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "1";`);
    await app.run(`document.querySelector(".bm-panel .bm-jump").click();`);
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "${here}";`);
    await screenShowsPage("bookmark-jump");
  });

  it("searches, shows the hit tinted on the page it lies on, and opens a chapter from the contents", async () => {
    await app.run(`document.querySelector('[title="全文搜索"]').click();`);
    await app.waitFor(`return document.activeElement?.classList.contains("search-input") ?? false;`);
    await app.run(`
      const input = document.querySelector(".search-input");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "梆子");
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
    await app.waitFor(`return /^共 \\d+ 条结果$/.test(document.querySelector(".search-status")?.textContent ?? "") && document.querySelectorAll(".search-hits li").length > 3;`, { timeout: 30000 });
    await app.run(`document.querySelectorAll(".search-hits .bm-jump")[3].click();`);
    await app.waitFor(`return !document.querySelector(".search-panel");`);
    const shown = await screenShowsPage("search-hit", 15000, { layered: true });
    if (process.env.QM_PIXEL_SHOTS) {
      mkdirSync(shots, { recursive: true });
      captureWindow(win).savePng(join(shots, "search-hit-window.png"));
    }
    // the hit's orange tint is on the screen, not only in the overlay canvas
    let tinted = 0;
    for (let y = 0; y < shown.screen.height; y++)
      for (let x = 0; x < shown.screen.width; x++) {
        const [r, , b] = shown.screen.at(x, y);
        if (r - b > 60) tinted++; // orange over any paper; paper and ink stay near grey
      }
    assert.ok(tinted > 100, `the window shows the search hit's tint (${tinted} pixels)`);

    const chapter = await app.run(`return [...document.querySelectorAll(".toc-panel .toc-title")].find((b) => b.textContent.startsWith("第12章"))?.textContent ?? null;`);
    assert.ok(chapter, "the contents list chapter 12");
    await app.run(`[...document.querySelectorAll(".toc-panel .toc-title")].find((b) => b.textContent === ${JSON.stringify(chapter)}).click();`);
    await app.waitFor(`return document.querySelector(".toc-panel .toc-title.active")?.textContent === ${JSON.stringify(chapter)};`);
    await screenShowsPage("toc-jump", 15000, { layered: true });
  });

  it("highlights a passage dragged over with the mouse, and the window shows the highlight", async () => {
    const g = windowGeometry(win);
    const stage = await app.run(`const r = document.querySelector(".flip-stage").getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height };`);
    const at = (fx, fy) => [String(Math.round(g.x + stage.x + stage.w * fx)), String(Math.round(g.y + stage.y + stage.h * fy))];
    execFileSync("xdotool", ["mousemove", ...at(0.2, 0.5), "mousedown", "1"]);
    for (const fx of [0.35, 0.5, 0.65, 0.8]) execFileSync("xdotool", ["mousemove", ...at(fx, 0.5)]);
    execFileSync("xdotool", ["mouseup", "1"]);
    // the toolbar pops in (moving and growing): its button is where it stays once the animation is over
    await app.waitFor(
      `const bar = document.querySelector(".sel-toolbar"); return !!bar?.querySelector(".sel-mark") && bar.getAnimations().every((a) => a.playState === "finished");`,
    );
    const btn = await app.run(`const r = document.querySelector(".sel-toolbar .sel-mark").getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
    execFileSync("xdotool", ["mousemove", String(Math.round(g.x + btn.x)), String(Math.round(g.y + btn.y)), "click", "1"]);
    await app.waitFor(`return !document.querySelector(".sel-toolbar");`);
    // away from the page, so that the button's tooltip goes with the pointer
    execFileSync("xdotool", ["mousemove", "1900", "1070"]);
    const shown = await screenShowsPage("highlight", 15000, { layered: true });
    // the yellow of the highlight is on the screen: more red and green than blue, against grey ink and paper
    let yellow = 0;
    for (let y = 0; y < shown.screen.height; y++)
      for (let x = 0; x < shown.screen.width; x++) {
        const [r, gr, b] = shown.screen.at(x, y);
        if (r - b > 40 && gr - b > 30) yellow++;
      }
    assert.ok(yellow > 200, `the window shows the highlight (${yellow} yellow pixels)`);
  });
});
