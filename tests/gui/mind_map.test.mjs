// The mind map of an open book in the desktop window (WebKitGTK): opened in the AI dock's mind tab, it
// shows the book's contents as a map; real pointer input folds a branch, renames the centre and zooms;
// the dock's Markdown download of the map is written through the save dialog. Pictures are left in QM_PIXEL_SHOTS (or the
// test's temporary folder) for a look.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { shownWindows, until } from "./kit/desktop.mjs";
import { captureWindow, windowGeometry } from "./kit/screen.mjs";
import { startApp } from "./kit/webdriver.mjs";
import { PAGES_IDLE } from "./kit/reader.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const epub = join(HOME, "山中来信.epub");
const markdown = join(HOME, "导出", "山中来信_思维导图.md");
const dialogs = join(TMP, "dialogs.json");
const shots = process.env.QM_PIXEL_SHOTS ?? join(TMP, "shots");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const IDLE = PAGES_IDLE;
const NODE_IDS = `return [...document.querySelectorAll(".mm-node")].map((n) => n.getAttribute("data-id"));`;
const rectOf = (selector) =>
  `const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect(); return r ? { x: r.left, y: r.top, w: r.width, h: r.height } : null;`;

let app;
let win;

const near = ([r, g, b], [R, G, B]) => Math.abs(r - R) + Math.abs(g - G) + Math.abs(b - B) < 40;

/** The window's picture once the X server shows the centre topic, in the map's accent, where the page has it
 * now: the box is looked up again each time, as the view may still be fitting or zooming (the paint can lag too). */
async function centreShown(what) {
  const end = Date.now() + 60000;
  for (;;) {
    const root = await app.run(rectOf('.mm-node[data-id="root"] .mm-box'));
    const pic = captureWindow(win);
    if (root && near(pic.at(Math.round(root.x + 4), Math.round(root.y + root.h / 2)), [0xc8, 0x88, 0x4a])) return pic;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

/** Real pointer input at the centre of an element, through the X server. */
async function pointer(selector, ...actions) {
  const r = await app.run(rectOf(selector));
  assert.ok(r, `${selector} is on the page`);
  const g = windowGeometry(win);
  execFileSync("xdotool", ["mousemove", String(Math.round(g.x + r.x + r.w / 2)), String(Math.round(g.y + r.y + r.h / 2)), ...actions]);
}

/** Waits until the element stays where it is (a fold or a fit may still be moving the map on a busy machine):
 * the same box, to the pixel, at two polls in a row. */
const settled = (selector) =>
  app.waitFor(
    `const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect();
    const box = r ? [r.left, r.top, r.width].map(Math.round).join() : null;
    const same = box !== null && box === window.__qmSettledBox;
    window.__qmSettledBox = box;
    return same;`,
    { timeout: 10000, interval: 150 },
  );

describe("mind map in the desktop window", () => {
  before(async () => {
    copyFileSync(join(import.meta.dirname, "../../web/formats/epub/fixtures/book.epub"), epub);
    mkdirSync(join(HOME, "导出"), { recursive: true });
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [epub] }, { dialog: "save", answer: markdown, delayMs: 400 }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, WEBKIT_DISABLE_DMABUF_RENDERER: "0" } });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1200, height: 800 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click(); return true;`);
    await app.waitFor(`return !!document.querySelector('[data-book-title="山中来信"]');`, { timeout: 30000 });
    await app.run(`document.querySelector('[data-book-title="山中来信"]').click(); return true;`);
    await app.waitFor(IDLE, { timeout: 60000 });
    mkdirSync(shots, { recursive: true });
  });
  after(async () => {
    await app?.close();
  });

  it("opens the book's map in the dock's mind tab and shows its contents", async () => {
    await app.run(`document.querySelector(".ai-pill").click(); return true;`);
    await app.waitFor(`return !!document.querySelector(".ai-side-tab");`);
    await app.run(`document.querySelector(".ai-side-tab").click(); return true;`);
    await app.waitFor(`return !!document.querySelector('.ai-tab[data-tab="mind"]');`);
    await app.run(`document.querySelector('.ai-tab[data-tab="mind"]').click(); return true;`);
    await app.waitFor(`return document.querySelectorAll(".mm-node").length >= 3;`, { timeout: 30000 });
    assert.match(await app.run(`return document.querySelector(".mm-view-meta").textContent;`), /目录骨架/);
    assert.equal(await app.run(`return document.querySelector('.mm-node[data-id="root"] .mm-label').textContent;`), "山中来信");
    // the fit puts the whole map inside the canvas (once the view has measured itself: a busy machine is slow)
    const fits = `const rect = (s) => document.querySelector(s)?.getBoundingClientRect();
      const c = rect(".mm-canvas"), m = rect(".mm-svg > g");
      return !!c && !!m && m.left >= c.left && m.right <= c.right && m.top >= c.top && m.bottom <= c.bottom;`;
    await app.waitFor(fits, { timeout: 30000 }).catch(() => assert.fail("the map fits"));
    // the centre topic in the map's accent, on the screen
    (await centreShown("the centre topic on the screen")).savePng(join(shots, "mindmap-open.png"));
  });

  it("folds a branch, renames the centre and zooms with real pointer input", async () => {
    const before = await app.run(NODE_IDS);
    const branch = await app.run(`return [...document.querySelectorAll(".mm-node:not(.k-root)")].find((n) => n.querySelector(".mm-dot"))?.getAttribute("data-id");`);
    assert.ok(branch, "a chapter with lines under it");
    await pointer(`.mm-node[data-id="${branch}"] .mm-box`, "click", "1");
    await app.waitFor(`return !!document.querySelector('.mm-node[data-id="${branch}"] .mm-more');`, { timeout: 10000 });
    assert.ok((await app.run(NODE_IDS)).length < before.length, "the folded branch's nodes are hidden");
    await settled('.mm-node[data-id="root"] .mm-box');
    await pointer('.mm-node[data-id="root"] .mm-box', "click", "--repeat", "2", "--delay", "80", "1");
    await app.waitFor(`return document.activeElement?.classList.contains("mm-edit");`, { timeout: 10000 });
    execFileSync("xdotool", ["key", "ctrl+a"]);
    execFileSync("xdotool", ["type", "--delay", "30", "Letters"]);
    execFileSync("xdotool", ["key", "Return"]);
    await app.waitFor(`return document.querySelector('.mm-node[data-id="root"] .mm-label')?.textContent === "Letters";`, { timeout: 10000 });

    const w0 = (await app.run(rectOf('.mm-node[data-id="root"] .mm-box'))).w;
    await pointer(".mm-canvas", "click", "4");
    await app.waitFor(`return document.querySelector('.mm-node[data-id="root"] .mm-box').getBoundingClientRect().width > ${w0};`, { timeout: 10000 });
    // the centre topic where the page has it now (a zoom may still be settling on a busy machine)
    (await centreShown("the zoomed map on the screen")).savePng(join(shots, "mindmap-edited.png"));
  });

  it("downloads the map as Markdown through the save dialog", async () => {
    await app.run(`document.querySelector(".ai-download").click(); return true;`);
    await app.waitFor(`return document.querySelector(".ai-toast")?.textContent.startsWith("已保存：");`, { timeout: 20000 });
    assert.ok(existsSync(markdown));
    const text = readFileSync(markdown, "utf8");
    assert.ok(text.startsWith("# 《山中来信》思维导图\n\n- Letters\n"), text.slice(0, 80));
    captureWindow(win).savePng(join(shots, "mindmap-exported.png"));
  });
});
