// Files dragged from another program (a small GTK drag source standing in for a file manager) and
// dropped on the desktop window: the shelf imports the book, it opens in the reader, and the dropped
// file becomes readable by the book commands although it lies outside the folders they may read; a drag
// that the page itself starts, naming a file, makes nothing readable.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { appendFileSync, copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { shownWindows, until } from "./kit/desktop.mjs";
import { startApp } from "./kit/webdriver.mjs";
import { PAGES_IDLE } from "./kit/reader.mjs";

const TMP = process.env.QM_TEST_TMP;
const FIXTURE = join(import.meta.dirname, "../../web/formats/fixtures/txt/novel-utf8.txt");
// outside the home folder: only the drop makes it readable
const book = join(TMP, "outside", "拖进来的书.txt");

const xdotool = (...args) => execFileSync("xdotool", args.map(String));

/** Presses the mouse on the drag source, moves in small steps to (x, y) and lets go there. */
async function dragTo(from, to) {
  xdotool("mousemove", from.x, from.y);
  await sleep(200);
  xdotool("mousedown", 1);
  const steps = 30;
  for (let i = 1; i <= steps; i++) {
    xdotool("mousemove", Math.round(from.x + ((to.x - from.x) * i) / steps), Math.round(from.y + ((to.y - from.y) * i) / steps));
    await sleep(40);
  }
  await sleep(300); // the window answers the drag's position before the drop
  xdotool("mouseup", 1);
}

describe("dropping a book file on the desktop window", () => {
  let app;
  let source;
  before(async () => {
    mkdirSync(join(TMP, "outside"), { recursive: true });
    copyFileSync(FIXTURE, book);
    for (let c = 3; c <= 8; c++) appendFileSync(book, `\n第${c}章 夜行\n\n` + "　　少年在长街上慢慢走着，月光照着青石板路。\n".repeat(30));
    app = await startApp();
    await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
    const [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1000, height: 700 });
    xdotool("windowmove", win, 0, 0);
    source = spawn(process.env.QM_DRAG_SOURCE, ["1300", "100", book], { stdio: ["ignore", "pipe", "inherit"] });
    await until(() => shownWindows("^qm-drag-source$").length, "the drag source window");
  });
  after(async () => {
    source?.kill();
    await app?.close();
  });

  it("refuses the file to the book commands before it is dropped", async () => {
    const meta = await app.invoke("book_metadata", { path: book });
    assert.equal(meta.error?.code, 10003);
  });

  it("imports the dropped file onto the shelf and opens it", async () => {
    await dragTo({ x: 1400, y: 200 }, { x: 500, y: 350 });
    const titles = await app.waitFor(`const cards = [...document.querySelectorAll('[data-testid="shelf-book"]')];
      return cards.length ? cards.map((c) => c.dataset.bookTitle) : false;`, { timeout: 30000 });
    assert.deepEqual(titles, ["拖进来的书"]);
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(PAGES_IDLE, { timeout: 30000 });
    assert.equal(await app.run(`return document.querySelector(".rd-title-main").textContent;`), "拖进来的书");
  });

  it("lets the book commands read the dropped file afterwards", async () => {
    const bytes = await app.invoke("read_book_bytes", { path: book });
    assert.deepEqual(bytes, { ok: true, value: { bytes: readFileSync(book).length, head: [...readFileSync(book).subarray(0, 4)] } });
  });

  it("grants nothing for a drag the page starts itself with a file's URI", async () => {
    const secret = join(TMP, "outside", "secret.txt");
    writeFileSync(secret, "not for the page");
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
    await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 15000 });
    await app.run(`const d = document.createElement("div");
      d.draggable = true;
      d.textContent = "拖";
      Object.assign(d.style, { position: "fixed", left: "20px", top: "560px", width: "120px", height: "60px", background: "#c33", zIndex: 99999 });
      d.addEventListener("dragstart", (e) => { e.dataTransfer.setData("text/uri-list", arguments[0]); e.dataTransfer.setData("text/plain", arguments[0]); window.__probeDragged = true; });
      document.body.append(d);`, pathToFileURL(secret).href);
    await dragTo({ x: 80, y: 590 }, { x: 500, y: 300 });
    assert.equal(await app.waitFor(`return window.__probeDragged === true;`), true);
    await sleep(1000);
    const meta = await app.invoke("book_metadata", { path: secret });
    assert.equal(meta.error?.code, 10003);
  });
});
