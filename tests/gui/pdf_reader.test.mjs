// PDF books in the real program under Xvfb (WebKitGTK): PDFs imported by path open in the reader through
// pdf.js with its module worker (.mjs) served from the app's own assets; a Chinese PDF whose font is not
// embedded shows its glyphs (the bundled character maps load); a page zoomed in, and recoloured for the dark,
// shows in the window as its canvas holds it (WebKitGTK's default renderer and compositing, as for users).
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { execFileSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { shownWindows, until } from "./kit/desktop.mjs";
import { screenShowsPage } from "./kit/pageCheck.mjs";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURES = join(import.meta.dirname, "../../web/formats/fixtures/pdf");
const work = join(TMP, "pdf");
const dialogs = join(work, "dialogs.json");
const books = ["outline.pdf", "cjk-cid.pdf"].map((n) => join(HOME, "书库", n));
/** Where a failing window check leaves the window's and the canvas's pictures. */
const shots = process.env.QM_PIXEL_SHOTS ?? join(work, "shots");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const PAINTED = `return document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle" && !!document.querySelector(".flip-front canvas");`;
/**
 * The front page canvas: its corner pixel and its share of inked pixels (red below `dark`: the thin
 * antialiased strokes of small CJK glyphs rarely reach the darkest values).
 */
const pixels = (dark = 100) => `
  const c = document.querySelector(".flip-front canvas");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let ink = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] < ${dark}) ink++;
  return { corner: [d[0], d[1], d[2]], ink: ink / (d.length / 4) };`;

/** The page script that sets r, g, b to the front canvas's paper: its most common colour. */
const paper = () => `
  const c = document.querySelector(".flip-front canvas");
  if (!c) return false;
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  const counts = new Map();
  for (let i = 0; i < d.length; i += 4) {
    const k = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
    counts.set(k, (counts.get(k) ?? 0) + 1);
  }
  const top = [...counts].sort((x, y) => y[1] - x[1])[0][0];
  const [r, g, b] = [top >> 16, (top >> 8) & 255, top & 255];`;
/** A window picture's most common colour. */
function paperOf(pic) {
  const counts = new Map();
  for (let i = 0; i < pic.data.length; i += 3) {
    const k = (pic.data[i] << 16) | (pic.data[i + 1] << 8) | pic.data[i + 2];
    counts.set(k, (counts.get(k) ?? 0) + 1);
  }
  const top = [...counts].sort((x, y) => y[1] - x[1])[0][0];
  return [top >> 16, (top >> 8) & 255, top & 255];
}

describe("PDF books in the desktop program", () => {
  let app;
  let win;
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(HOME, "书库"), { recursive: true });
    for (const b of books) copyFileSync(join(FIXTURES, b.split("/").pop()), b);
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: books }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1300, height: 900 });
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    // the import reads each PDF's title, page count and first-page cover with pdf.js before the card shows
    await app.waitFor(`return document.querySelectorAll('[data-testid="shelf-book"]').length === 2;`, { timeout: 90000 });
  });
  after(async () => {
    await app?.close();
  });

  const open = async (title) => {
    await app.navigate("quillmar://localhost/index.html");
    await app.waitFor(SHELF, { timeout: 30000 });
    await app.run(`[...document.querySelectorAll('[data-testid="shelf-book"]')].find((c) => c.dataset.bookTitle === ${JSON.stringify(title)}).click();`);
    await app.waitFor(PAINTED, { timeout: 30000 });
  };

  it("opens a PDF and paints its first page", async () => {
    await open("出发之书"); // the shelf shows the title the import read from the PDF's information
    assert.equal(await app.waitFor(`return document.querySelector(".rd-page-count")?.textContent === "/ 4" || false;`), true);
    const light = await app.run(pixels());
    assert.deepEqual(light.corner, [255, 255, 255]);
    assert.ok(light.ink > 0.002, `ink ${light.ink}`);
    assert.equal(await app.run(`return document.querySelector(".rd-title-main").textContent;`), "出发之书");
  });

  it("shows the glyphs of a Chinese font that is not embedded", async () => {
    await open("untitled");
    const page = await app.run(pixels(160));
    assert.ok(page.ink > 0.002, `ink ${page.ink}`);
  });

  it("shows a page zoomed in, and recoloured for the dark, in the window as its canvas holds it", async () => {
    const key = (k) => app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(k)}, bubbles: true }));`);
    // a page repainted after a zoom or a colour change takes long on a busy machine
    const check = (name) => screenShowsPage(app, win, name, { shots, timeout: 90000 });
    await open("出发之书");
    await check("pdf-first-page");
    await key("+");
    await app.waitFor(`return document.querySelector(".rd-zoom-value")?.textContent !== "适应";`);
    await check("pdf-zoomed");
    // the dark recolouring turned on in the settings: the paper turns dark grey, the ink light
    await app.run(`document.querySelector('[title="阅读设置"]').click();`);
    await app.waitFor(`return [...document.querySelectorAll(".af-row")].some((r) => r.querySelector(".af-label")?.textContent === "深色适配");`);
    const darkOn = `[...[...document.querySelectorAll(".af-row")].find((r) => r.querySelector(".af-label")?.textContent === "深色适配").querySelectorAll("button")].find((b) => b.textContent === "开")`;
    await app.run(`${darkOn}.click();`);
    await app.waitFor(`return ${darkOn}.classList.contains("on");`);
    await app.run(`document.querySelector('[title="阅读设置"]').click();`);
    await app.waitFor(`return ![...document.querySelectorAll(".af-label")].some((l) => l.textContent === "深色适配");`);
    await app.waitFor(`${paper()} return r < 80 && g < 80 && b < 80;`, { timeout: 90000 });
    const dark = await check("pdf-zoomed-dark");
    const [r, g, b] = paperOf(dark.screen);
    assert.ok(r < 80 && g < 80 && b < 80, `the window shows the page's dark paper (${r}, ${g}, ${b})`);
    if (process.env.QM_PIXEL_SHOTS) {
      mkdirSync(shots, { recursive: true });
      dark.screen.savePng(join(shots, "pdf-zoomed-dark-window.png"));
    }
  });
});
