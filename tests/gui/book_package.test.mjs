// A single-book package chosen in the desktop program's native import dialog: the page reads the ".zip" by
// its path, imports the book with its annotations, reloads once they are saved, and the book opens from the
// copy the package brought.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { strToU8, zipSync } from "../../web/node_modules/fflate/esm/index.mjs";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const work = join(TMP, "package");
const pkg = join(HOME, "下载", "夜航船.quillmar.zip");
const dialogs = join(work, "dialogs.json");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;

function packageBytes() {
  const text = "第一章 夜航\n\n" + "　　天下学问，惟夜航船中最难对付。\n".repeat(200);
  const mark = { id: "m_1", bookId: "bkOld", blockIdx: 2, start: 0, end: 4, text: "天下学问", color: "yellow", note: "", createdAt: 1_700_000_000_000 };
  const manifest = {
    app: "Quillmar", format: 1, exportedAt: 1_700_000_000_000, appVersion: "0.1.0",
    book: { id: "bkOld", title: "夜航船", author: "张岱", format: "txt", size: strToU8(text).length },
    hasBookFile: true, bookFileName: "book_file/夜航船.txt",
    data: { progress: [{ bookId: "bkOld", page: 0, ratio: 0.1, updatedAt: 1_700_000_000_000 }], bookmarks: [], marks: [mark] },
  };
  return zipSync({ "book_file/夜航船.txt": strToU8(text), "manifest.json": strToU8(JSON.stringify(manifest, null, 2)) }, { level: 6 });
}

describe("a single-book package through the desktop import dialog", () => {
  let app;
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(HOME, "下载"), { recursive: true });
    writeFileSync(pkg, packageBytes());
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [pkg] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
    await app.waitFor(SHELF, { timeout: 30000 });
  });
  after(async () => {
    await app?.close();
  });

  it("imports the chosen package, shows the book after the reload and opens it", async () => {
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    // a marker on the window tells the page before the reload from the one after it
    await app.run(`window.__beforeReload = true; document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(`return !window.__beforeReload && document.querySelectorAll('[data-testid="shelf-book"]').length === 1;`, { timeout: 30000 });
    assert.equal(await app.run(`return document.querySelector('[data-testid="shelf-book"]').dataset.bookTitle;`), "夜航船");
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(`return document.querySelector(".rd-title-main")?.textContent === "夜航船" && !!document.querySelector(".flip-front canvas, .sp-left .sp-canvas");`, { timeout: 30000 });
  });
});
