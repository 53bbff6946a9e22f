// Flow books opened by path in the desktop window (WebKitGTK, its default renderer): a saved web page whose
// picture lies in a folder beside it finishes opening and laying out with the picture decoded and painted,
// an EPUB opens at its cover page and turns to pages of text, and a TXT book larger than the first part
// read to open it (512 KiB) opens from that part and reads the rest from the disk when it needs it. Pictures of both pages are left in QM_PIXEL_SHOTS (or the test's
// temporary folder) for a look.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { shownWindows, until } from "./kit/desktop.mjs";
import { PAGES_IDLE, SHOWN_PAGES, SHOWS_PAGE } from "./kit/reader.mjs";
import { captureWindow } from "./kit/screen.mjs";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FORMATS = join(import.meta.dirname, "../../web/formats");
const folder = join(HOME, "网页");
const page = join(folder, "湖边.html");
const epub = join(HOME, "山中来信.epub");
const txt = join(HOME, "长信.txt");
/** About 1.3 MB of UTF-8 whose last chapter alone holds "青鸟衔信". */
const LONG_TEXT = Array.from({ length: 160 }, (_, c) =>
  [`第${c + 1}章 湖上`, ...Array.from({ length: 20 }, () => "　　" + "山风吹过湖面，".repeat(20)), c === 159 ? "　　青鸟衔信而来。" : ""].join("\n\n"),
).join("\n\n");
const dialogs = join(TMP, "dialogs.json");
const shots = process.env.QM_PIXEL_SHOTS ?? join(TMP, "shots");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const IDLE = PAGES_IDLE;
const key = (k) => `window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(k)}, bubbles: true })); return true;`;
/** Pixels of the shown pages (one, or a spread's two) close to a colour. */
const COLOUR_COUNT = (rgb) => `${COLOUR_ROWS(rgb)} return pages.flat().reduce((a, n) => a + n, 0);`;
/** Separate bands of rows holding more than 20 pixels of a colour (one per picture of it on a page). */
const COLOUR_BANDS = (rgb) =>
  `${COLOUR_ROWS(rgb)} let bands = 0; for (const rows of pages) rows.forEach((n, y) => { if (n > 20 && !(rows[y - 1] > 20)) bands++; }); return bands;`;
const COLOUR_ROWS = (rgb) => `
  const [r, g, b] = ${JSON.stringify(rgb)};
  const pages = [...document.querySelectorAll(${JSON.stringify(SHOWN_PAGES)})].map((c) => {
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const rows = new Array(c.height).fill(0);
    for (let i = 0; i < d.length; i += 4) if (Math.abs(d[i] - r) < 24 && Math.abs(d[i + 1] - g) < 24 && Math.abs(d[i + 2] - b) < 24) rows[Math.floor(i / 4 / c.width)]++;
    return rows;
  });`;
const BLUE = [0x33, 0x66, 0xcc];

let app;
let win;

/** Opens a book from the shelf; it must show its first page and finish its layout within a minute. */
async function openCard(title) {
  await app.navigate("quillmar://localhost/index.html");
  await app.waitFor(`return !!document.querySelector('[data-book-title="${title}"]');`, { timeout: 30000 });
  await app.run(`performance.clearMarks(); document.querySelector('[data-book-title="${title}"]').click(); return true;`);
  await app.waitFor(IDLE, { timeout: 60000 });
  await app.waitFor(`return performance.getEntriesByName("qm:layout:complete").length > 0;`, { timeout: 60000 });
}

async function backToShelf() {
  await app.run(key("Escape"));
  await app.waitFor(SHELF, { timeout: 15000 });
}

describe("flow books opened by path in the desktop window", () => {
  before(async () => {
    mkdirSync(join(folder, "img"), { recursive: true });
    mkdirSync(join(HOME, "别处"), { recursive: true });
    // the page's own picture, and one outside its folder that it tries to reach
    const html = readFileSync(join(FORMATS, "html/fixtures/page.html"), "utf8").replace(
      '<img src="https://example.com/remote.png"',
      '<img src="../别处/dot.png" alt="outside"><img src="https://example.com/remote.png"',
    );
    writeFileSync(page, html);
    copyFileSync(join(FORMATS, "html/fixtures/img/dot.png"), join(folder, "img/dot.png"));
    copyFileSync(join(FORMATS, "html/fixtures/img/dot.png"), join(HOME, "别处", "dot.png"));
    copyFileSync(join(FORMATS, "epub/fixtures/book.epub"), epub);
    writeFileSync(txt, LONG_TEXT);
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [page, epub, txt] }]));
    // the product's own renderer, as users have it
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs } });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1200, height: 900 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click(); return true;`);
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 3;`, { timeout: 30000 });
    mkdirSync(shots, { recursive: true });
  });
  after(async () => {
    await app?.close();
  });

  it("opens a web page with the picture beside it painted, and nothing read from outside its folder", async () => {
    await openCard("湖边");
    assert.equal(await app.run(`return document.querySelector(".rd-title-main").textContent;`), "湖边散记");
    // the picture (64 × 32, blue with a yellow dot) follows the first paragraph on the first page
    const blue = await app.waitFor(COLOUR_COUNT(BLUE), { timeout: 15000 });
    assert.ok(blue > 200, `the picture's blue on the first page (${blue} pixels)`);
    captureWindow(win).savePng(join(shots, "web-page.png"));
    // the same picture outside the page's folder is never drawn, on these pages or later ones (the window
    // shows two pages at a time)
    assert.equal(await app.run(COLOUR_BANDS(BLUE)), 1);
    assert.equal(await app.run(`return !!document.querySelector(".spread-root");`), true, "two pages in the 1200 × 900 window");
    const step = 2;
    const pages = Number(/\/ (\d+)/.exec(await app.run(`return document.querySelector(".rd-page-count").textContent;`))[1]);
    for (let p = 1 + step; p <= pages; p += step) {
      await app.run(key("ArrowRight"));
      await app.waitFor(SHOWS_PAGE(p), { timeout: 30000 });
      assert.equal(await app.run(COLOUR_BANDS(BLUE)), 0, `no picture from outside the folder on page ${p}`);
    }
    await backToShelf();
  });

  it("opens an EPUB at its cover page and turns to its text", async () => {
    await openCard("山中来信");
    // the cover: a brown-to-cream gradient fills the middle of the first page
    const brown = await app.waitFor(COLOUR_COUNT([0xc3, 0x99, 0x77]), { timeout: 15000 });
    assert.ok(brown > 200, `the cover's colours on the first page (${brown} pixels)`);
    captureWindow(win).savePng(join(shots, "epub-cover.png"));
    // the next spread (or page) holds text
    const next = 3;
    await app.run(key("ArrowRight"));
    await app.waitFor(SHOWS_PAGE(next), { timeout: 30000 });
    assert.equal(await app.run(`return document.querySelector(".rd-title-main").textContent;`), "山中来信");
    captureWindow(win).savePng(join(shots, "epub-page-2.png"));
    await backToShelf();
  });

  it("opens a TXT book larger than its first part from the disk, and reads the rest when it needs it", async () => {
    assert.ok(Buffer.byteLength(LONG_TEXT) > 2 * 512 * 1024);
    await openCard("长信");
    assert.equal(await app.run(`return document.querySelector(".rd-title-main").textContent;`), "长信");
    // the last chapter, far past the first part, was read and built: the search finds it
    await app.run(`document.querySelector('[title="全文搜索"]').click();`);
    await app.waitFor(`return document.activeElement?.classList.contains("search-input") ?? false;`);
    await app.run(`
      const input = document.querySelector(".search-input");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "青鸟衔信");
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
    const found = await app.waitFor(`return /^共 1 条结果$/.test(document.querySelector(".search-status")?.textContent ?? "") && document.querySelector(".search-hits .search-snippet")?.textContent;`, { timeout: 60000 });
    assert.match(found, /青鸟衔信而来/);
    // and the book did not end early with the notice of an unread rest
    await app.run(`
      const input = document.querySelector(".search-input");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "只读出了前面一部分");
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
    await app.waitFor(`return document.querySelector(".search-status")?.textContent === "共 0 条结果";`, { timeout: 60000 });
    await app.run(`document.querySelector(".search-panel .bm-close").click();`);
    await backToShelf();
  });
});
