// The library in the real program under Xvfb: a TXT book imported by path through the native
// import dialog (scripted) shows on the shelf, is still there after the program restarts with the
// same home folder, and its file is read from where it lies (the shelf's health check asks the host
// about that path; moved away, the card is flagged; the host reads the bytes from the path), and it
// opens in the reader, which reads it from its path and turns its pages.
import assert from "node:assert/strict";
import { appendFileSync, copyFileSync, mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURE = join(import.meta.dirname, "../../web/formats/fixtures/txt/novel-utf8.txt");
const work = join(TMP, "library");
const book = join(HOME, "书库", "长夜 行.txt");
const dialogs = join(work, "dialogs.json");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
/** The shelf's cards as {title, broken}, once there are `n` of them. */
const cards = (n) => `
  const cards = [...document.querySelectorAll('[data-testid="shelf-book"]')];
  if (cards.length !== ${n}) return false;
  return cards.map((c) => ({ title: c.dataset.bookTitle, broken: c.querySelector(".card-broken")?.title ?? null }));`;

/** The shelf's one card once its health check has had time to run: the same answer for 1.5 s. */
async function settledCard(app) {
  let last = JSON.stringify(await app.waitFor(cards(1)));
  for (let i = 0; i < 15; i++) {
    await sleep(100);
    const now = JSON.stringify(await app.run(cards(1)));
    if (now !== last) {
      last = now;
      i = 0;
    }
  }
  return JSON.parse(last);
}

function start() {
  return startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
}

describe("importing a book by path in the desktop program", () => {
  let app;
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(HOME, "书库"), { recursive: true });
    copyFileSync(FIXTURE, book);
    // long enough for several pages in the reader
    for (let c = 3; c <= 12; c++) appendFileSync(book, `\n第${c}章 夜行\n\n` + "　　少年在长街上慢慢走着，月光照着青石板路，远处传来更夫的梆子声。\n".repeat(30));
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [book] }]));
    app = await start();
    await app.waitFor(SHELF, { timeout: 30000 });
  });
  after(async () => {
    await app?.close();
  });

  it("imports the file chosen in the native dialog onto the shelf", async () => {
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-empty"] .empty-import');`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    assert.deepEqual(await app.waitFor(cards(1)), [{ title: "长夜 行", broken: null }]);
    const [call] = readFileSync(join(work, "dialogs.log"), "utf8").trim().split("\n").map((l) => JSON.parse(l));
    assert.equal(call.dialog, "open");
    assert.equal(call.options.multiple, true);
    assert.equal(call.options.filters[0].name, "书籍");
    assert.ok(call.options.filters[0].extensions.includes("txt"));
  });

  it("still shows the book after a restart, with its file read from its path", async () => {
    await app.close();
    app = null;
    writeFileSync(dialogs, "[]");
    app = await start();
    await app.waitFor(SHELF, { timeout: 30000 });
    assert.deepEqual(await settledCard(app), [{ title: "长夜 行", broken: null }]);
    const bytes = await app.invoke("read_book_bytes", { path: book });
    assert.deepEqual(bytes, { ok: true, value: { bytes: readFileSync(book).length, head: [...readFileSync(book).subarray(0, 4)] } });
  });

  it("flags the book when its file has been moved away, and clears the flag when it is back", async () => {
    const moved = join(HOME, "书库", "moved.txt");
    renameSync(book, moved);
    try {
      await app.navigate("quillmar://localhost/index.html");
      await app.waitFor(SHELF, { timeout: 30000 });
      await app.waitFor(`return document.querySelector('[data-testid="shelf-book"] .card-broken')?.title === "文件丢失";`);
    } finally {
      renameSync(moved, book);
    }
    await app.navigate("quillmar://localhost/index.html");
    await app.waitFor(SHELF, { timeout: 30000 });
    assert.deepEqual(await settledCard(app), [{ title: "长夜 行", broken: null }]);
  });

  it("opens the book in the reader from its path and turns its pages", async () => {
    // the book is short: a landscape window would show it two pages at a time, all of it at once, so it is
    // read in a portrait window, one page at a time
    await app.invoke("__test_resize", { width: 900, height: 1000 });
    await app.waitFor(`return window.innerWidth < window.innerHeight;`);
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(`return document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle" && !!document.querySelector(".flip-front canvas");`, { timeout: 30000 });
    const count = await app.waitFor(`const n = /\\/ (\\d+)/.exec(document.querySelector(".rd-page-count")?.textContent ?? "")?.[1]; return n && Number(n) > 1 ? Number(n) : false;`);
    assert.ok(count > 1);
    assert.equal(await app.run(`return document.querySelector(".rd-page-no").textContent;`), "1");
    assert.equal(await app.run(`return document.querySelector(".rd-title-main").textContent;`), "长夜 行");
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));`);
    await app.waitFor(`return document.querySelector(".rd-page-no")?.textContent === "2" && document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle";`, { timeout: 15000 });
    // End goes to the last page; the count may still grow while the book's layout completes, so End is
    // pressed again until the last page shown is the last page of the book
    const last = await app.waitFor(`const no = document.querySelector(".rd-page-no")?.textContent;
      if (no && document.querySelector(".rd-page-count")?.textContent === "/ " + no) return Number(no);
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "End", bubbles: true }));
      return false;`, { timeout: 15000 });
    assert.ok(last >= count);
    // back to the shelf with Escape
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
    await app.waitFor(SHELF, { timeout: 15000 });
  });
});
