// The AI study dock in the desktop window (WebKitGTK): the pill shows it as a column at the window's right
// edge in the dock band, the page area gives it room and the window shows it there; its full view lists the
// tools and shows the book's mind map; minimised it is a marquee; the pill closes it again. Pictures of the
// window are left for a look.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { shownWindows, until } from "./kit/desktop.mjs";
import { captureWindow } from "./kit/screen.mjs";
import { startApp } from "./kit/webdriver.mjs";
import { PAGES_IDLE } from "./kit/reader.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURE = join(import.meta.dirname, "../../web/formats/fixtures/txt/novel-utf8.txt");
const book = join(HOME, "长夜.txt");
const dialogs = join(TMP, "dialogs.json");
const shots = process.env.QM_DOCK_SHOTS ?? join(TMP, "shots");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const count = (sel) => `document.querySelectorAll(${JSON.stringify(sel)}).length`;
const rect = (sel) => `const r = document.querySelector(${JSON.stringify(sel)}).getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height };`;

let app;
let win;

const click = (sel) => app.run(`document.querySelector(${JSON.stringify(sel)}).click();`);
const shoot = (name) => {
  mkdirSync(shots, { recursive: true });
  const pic = captureWindow(win);
  pic.savePng(join(shots, `${name}.png`));
  return pic;
};
/** The share of pixels that differ between two pictures of the same size inside a page rectangle. */
function changed(a, b, r) {
  let n = 0;
  let diff = 0;
  for (let y = Math.ceil(r.y) + 2; y < Math.floor(r.y + r.h) - 2; y += 3)
    for (let x = Math.ceil(r.x) + 2; x < Math.floor(r.x + r.w) - 2; x += 3) {
      n++;
      const p = a.at(x, y);
      const q = b.at(x, y);
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 24) diff++;
    }
  return diff / n;
}

describe("AI study dock in the desktop window", () => {
  before(async () => {
    copyFileSync(FIXTURE, book);
    for (let c = 3; c <= 12; c++) appendFileSync(book, `\n第${c}章 夜行\n\n` + "　　少年在长街上慢慢走着，月光照着青石板路，远处传来更夫的梆子声。“你来了？”他问。\n".repeat(24));
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs } });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1300, height: 900 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.waitFor(`return innerWidth === 1300;`);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await click('[data-testid="shelf-empty"] .empty-import');
    await app.waitFor(`return ${count('[data-testid="shelf-book"]')} === 1;`);
    await click('[data-testid="shelf-book"]');
    await app.waitFor(PAGES_IDLE, { timeout: 30000 });
  });
  after(async () => {
    await app?.close();
  });

  it("the pill shows the dock as a column at the right edge; the window shows it there and the pages beside it", async () => {
    const before = shoot("dock-before");
    await click(".ai-pill");
    await app.waitFor(`return ${count(".reader.dock-open .ai-side .ai-shell")} === 1;`);
    await app.waitFor(PAGES_IDLE, { timeout: 30000 });
    const dock = await app.run(rect(".ai-dock"));
    const stage = await app.run(rect(".reader-stage"));
    assert.equal(Math.round(dock.x + dock.w), 1300);
    assert.equal(Math.round(dock.w), 320);
    assert.ok(stage.x + stage.w <= dock.x + 0.5, JSON.stringify({ dock, stage }));
    const after = shoot("dock-side");
    // the window draws the dock where the page says it is
    assert.ok(changed(before, after, dock) > 0.5, "the dock's column is drawn in the window");
  });

  it("its full view lists the tools and shows the book's mind map; minimised it is a marquee; the pill closes it", async () => {
    await click(".ai-side-tab");
    await app.waitFor(`return ${count(".ai-full .ai-nav")} === 1;`);
    const tabs = await app.run(`return [...document.querySelectorAll(".ai-tab")].map((t) => t.dataset.tab);`);
    assert.ok(tabs.includes("library") && tabs.includes("mind"), tabs.join());
    await click('.ai-tab[data-tab="mind"]');
    await app.waitFor(`return ${count(".ai-pane[data-tab=mind] .mm-canvas .mm-svg")} === 1;`, { timeout: 20000 });
    await app.waitFor(`return document.querySelectorAll(".ai-pane[data-tab=mind] .mm-node").length > 3;`);
    // the map is fitted to its canvas: the root sits inside it
    await app.waitFor(`const c = document.querySelector(".ai-pane[data-tab=mind] .mm-canvas").getBoundingClientRect();
      const r = document.querySelector('.ai-pane[data-tab=mind] .mm-node[data-id="root"]').getBoundingClientRect();
      return r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom;`);
    const full = shoot("dock-full-mind");
    const nav = await app.run(rect(".ai-nav"));
    assert.equal(Math.round(nav.x), 0);
    assert.equal(Math.round(nav.w), 260);
    // the tab column is the dock's own colour, not the pages under it
    const [r, g, b] = full.at(Math.round(nav.x + 130), Math.round(nav.y + nav.h - 150));
    const inNav = await app.run(`return getComputedStyle(document.querySelector(".ai-nav")).backgroundColor;`);
    const want = inNav.match(/\d+/g).slice(0, 3).map(Number);
    assert.ok(Math.abs(r - want[0]) + Math.abs(g - want[1]) + Math.abs(b - want[2]) < 20, `${[r, g, b]} vs ${inNav}`);

    await click(".ai-restore");
    await click(".ai-minimise");
    await app.waitFor(`return ${count('[data-testid="ai-marquee"]')} === 1;`);
    await app.waitFor(PAGES_IDLE, { timeout: 30000 });
    shoot("dock-marquee");
    await click(".ai-pill");
    await app.waitFor(`return ${count(".ai-dock")} === 0;`);
    assert.equal(await app.run(`return document.querySelector(".reader-toast")?.textContent;`), "已关闭 AI 面板");
  });
});
