// Reader controls in the desktop window (WebKitGTK): the settings drawer at the right edge between the
// bars, a font size from the drawer laid out again, focus mode with its bars gone, the shortcuts card, and
// Escape closing one layer at a time and finally the book. Pictures of the window are left for a look.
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
const shots = process.env.QM_CONTROLS_SHOTS ?? join(TMP, "shots");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const IDLE = PAGES_IDLE;
const count = (sel) => `document.querySelectorAll(${JSON.stringify(sel)}).length`;

let app;
let win;

const key = (k, init = {}) =>
  app.run(`const t = document.activeElement || document.body; t.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(k)}, bubbles: true, cancelable: true, ...${JSON.stringify(init)} }));`);
const shoot = (name) => {
  mkdirSync(shots, { recursive: true });
  captureWindow(win).savePng(join(shots, `${name}.png`));
};

describe("reader controls in the desktop window", () => {
  before(async () => {
    copyFileSync(FIXTURE, book);
    for (let c = 3; c <= 20; c++) appendFileSync(book, `\n第${c}章 夜行\n\n` + "　　少年在长街上慢慢走着，月光照着青石板路，远处传来更夫的梆子声。“你来了？”他问。\n".repeat(24));
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs } });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1300, height: 900 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 1;`);
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(IDLE, { timeout: 30000 });
  });
  after(async () => {
    await app?.close();
  });

  it("opens the settings drawer at the right edge between the bars; its font size lays the book out again", async () => {
    await app.run(`document.querySelector(".rd-settings-toggle").click();`);
    await app.waitFor(`return ${count(".rd-settings")} === 1;`);
    const g = await app.run(`
      const d = document.querySelector(".rd-settings").getBoundingClientRect();
      const top = document.querySelector(".rd-top-wrap").getBoundingClientRect();
      const bottom = document.querySelector(".rd-bottom-wrap").getBoundingClientRect();
      return { left: d.left, right: d.right, top: d.top, bottom: d.bottom, w: innerWidth, barTop: top.bottom, barBottom: bottom.top };`);
    assert.equal(Math.round(g.right), g.w);
    assert.equal(Math.round(g.right - g.left), 300);
    assert.ok(Math.abs(g.top - g.barTop) <= 1 && Math.abs(g.bottom - g.barBottom) <= 1, JSON.stringify(g));
    const pages = await app.run(`return document.querySelector(".rd-page-count").textContent;`);
    await app.run(`
      const input = document.querySelector('.rd-settings input[aria-label="字号"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "23");
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
    await app.waitFor(`return document.querySelector(".rd-page-count").textContent !== ${JSON.stringify(pages)};`, { timeout: 15000 });
    await app.waitFor(IDLE);
    shoot("settings-drawer");
  });

  it("F hides the bars over the e-ink desk; ? shows the card; Escape closes one layer at a time, then the book", async () => {
    await key("f");
    await app.waitFor(`return ${count(".reader.focus")} === 1;`);
    assert.equal(await app.run(`return ${count(".rd-settings")};`), 0, "focus mode closes the drawer");
    await app.waitFor(`return getComputedStyle(document.querySelector(".rd-top-wrap")).opacity === "0";`);
    shoot("focus-mode");
    await key("?", { shiftKey: true });
    await app.waitFor(`return ${count(".kb-card")} === 1;`);
    shoot("shortcuts-card");
    await key("Escape");
    await app.waitFor(`return ${count(".reader.focus")} === 0;`);
    assert.equal(await app.run(`return ${count(".kb-card")};`), 1);
    await key("Escape");
    await app.waitFor(`return ${count(".kb-card")} === 0;`);
    assert.equal(await app.run(`return ${count(".reader")};`), 1);
    await key("Escape");
    await app.waitFor(SHELF, { timeout: 15000 });
  });
});
