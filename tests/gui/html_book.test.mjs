// A saved web page in the real program under Xvfb: imported by path through the native import dialog
// (scripted), it opens in the reader with its TOC, and its picture, which lies in a folder beside the page,
// is read through the host from the page's own folder; a picture outside that folder is never read.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURES = join(import.meta.dirname, "../../web/formats/html/fixtures");
const work = join(TMP, "html-book");
const folder = join(HOME, "网页", "湖边");
const page = join(folder, "散记.html");
const dialogs = join(work, "dialogs.json");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;

describe("a saved web page in the desktop program", () => {
  let app;
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(folder, "img"), { recursive: true });
    mkdirSync(join(HOME, "网页", "other"), { recursive: true });
    // the page's own picture, and one outside its folder that it tries to reach
    const html = readFileSync(join(FIXTURES, "page.html"), "utf8").replace(
      '<img src="https://example.com/remote.png"',
      '<img src="../other/dot.png" alt="outside"><img src="https://example.com/remote.png"',
    );
    writeFileSync(page, html);
    copyFileSync(join(FIXTURES, "img", "dot.png"), join(folder, "img", "dot.png"));
    copyFileSync(join(FIXTURES, "img", "dot.png"), join(HOME, "网页", "other", "dot.png"));
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [page] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
    await app.waitFor(SHELF, { timeout: 30000 });
  });
  after(async () => {
    await app?.close();
  });

  it("opens with its TOC and the picture beside it, and nothing from outside its folder", async () => {
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 1;`);
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    const reader = await app.waitFor(
      `const r = window.__qmTest?.reader;
       return r?.layoutComplete ? { title: r.title, toc: r.toc().map((e) => e.title), images: r.images() } : false;`,
      { timeout: 30000 },
    );
    assert.equal(reader.title, "湖边散记");
    assert.deepEqual(reader.toc, ["湖边散记"]);
    assert.deepEqual(reader.images, [{ decoded: true, ratio: 0.5 }]);
    const screenshot = await app.cmd("GET", "/screenshot");
    writeFileSync(join(TMP, "html-book.png"), Buffer.from(screenshot, "base64"));
  });
});
