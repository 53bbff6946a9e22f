// PDF books in the real program under Xvfb (WebKitGTK): PDFs imported by path open in the reader through
// pdf.js with its module worker (.mjs) served from the app's own assets; a Chinese PDF whose font is not
// embedded shows its glyphs (the bundled character maps load).
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURES = join(import.meta.dirname, "../../web/formats/fixtures/pdf");
const work = join(TMP, "pdf");
const dialogs = join(work, "dialogs.json");
const books = ["outline.pdf", "cjk-cid.pdf"].map((n) => join(HOME, "书库", n));

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const PAINTED = `return document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle" && !!document.querySelector(".flip-front canvas");`;
/** The front page canvas: its corner pixel and its share of dark pixels. */
const pixels = () => `
  const c = document.querySelector(".flip-front canvas");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let ink = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] < 100) ink++;
  return { corner: [d[0], d[1], d[2]], ink: ink / (d.length / 4) };`;

describe("PDF books in the desktop program", () => {
  let app;
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(HOME, "书库"), { recursive: true });
    for (const b of books) copyFileSync(join(FIXTURES, b.split("/").pop()), b);
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: books }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
    await app.waitFor(SHELF, { timeout: 30000 });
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
    const page = await app.run(pixels());
    assert.ok(page.ink > 0.002, `ink ${page.ink}`);
  });
});
