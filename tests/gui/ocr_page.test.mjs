// OCR from the page in the real program under Xvfb, with the real pipeline (OCRmyPDF and Tesseract from
// Debian): a scanned PDF imported by path is recognised as a scan and read at once, the toast follows the run,
// the book then opens from its OCR'd copy (badge 扫描版 · 已解析) whose text layer the reader's text mode reflows; a long
// scan asks first, shows its page progress, and a cancel from the toast ends the run.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { execFileSync } from "node:child_process";
import { startApp } from "./kit/webdriver.mjs";
import { captureWindow } from "./kit/screen.mjs";
import { shownWindows, until } from "./kit/desktop.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const FIXTURES = join(import.meta.dirname, "../fixtures/ocr");
const work = join(TMP, "ocr-page");
const dialogs = join(work, "dialogs.json");
// the import titles the books by their PDF information: "scan-1" and "scan-51"
const small = join(HOME, "书库", "扫描样张.pdf");
const long = join(HOME, "书库", "长卷.pdf");
/** Pictures of the window for a person to look at. */
const shots = process.env.QM_PIXEL_SHOTS ?? join(TMP, "shots");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const PAINTED = `return document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle" && !!document.querySelector(".flip-front canvas");`;
const TOAST = `return [...document.querySelectorAll(".ocr-toast-item")].map((el) => ({
  phase: el.className.replace("ocr-toast-item ", ""),
  title: el.querySelector(".ocr-toast-title").textContent,
  line: el.querySelector(".ocr-toast-line").textContent,
}));`;
const cards = (n) => `return document.querySelectorAll('[data-testid="shelf-book"]').length === ${n};`;

let app;
let win;

function shot(name) {
  mkdirSync(shots, { recursive: true });
  captureWindow(win).savePng(join(shots, `${name}.png`));
}

async function openShelf() {
  await app.navigate("quillmar://localhost/index.html");
  await app.waitFor(SHELF, { timeout: 30000 });
}

describe("OCR from the page in the desktop program", () => {
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(HOME, "书库"), { recursive: true });
    copyFileSync(join(FIXTURES, "scan-1.pdf"), small);
    copyFileSync(join(FIXTURES, "scan-51.pdf"), long);
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [small] }, { dialog: "open", answer: [long] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QUILLMAR_PYTHON: "/usr/bin/python3" } });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
    const probe = await app.invoke("ocr_probe", {});
    assert.equal(probe.value.available, true, `the OCR pipeline is ready: ${probe.value.detail}`);
  });
  after(async () => {
    await app?.close();
  });

  it("reads a scan imported by path; the toast follows the run, and the book opens from its OCR'd copy", async () => {
    await app.run(`window.__asked = []; window.confirm = (m) => (window.__asked.push(m), true);`);
    await app.run(`document.querySelector('[data-testid="shelf-empty"] .empty-import').click();`);
    await app.waitFor(cards(1), { timeout: 30000 });
    const running = await app.waitFor(`const t = (() => { ${TOAST} })(); return t.length === 1 && t[0].phase === "running" && t;`, { timeout: 60000 });
    assert.equal(running[0].title, "正在解析文字层 · scan-1");
    assert.match(running[0].line, /^第 [01] \/ 1 页 · 文字识别中$/);
    shot("ocr-toast-running");
    // done: the toast goes away (a failed run would stay with its reason)
    const left = await app.waitFor(`const t = (() => { ${TOAST} })(); return (t.length === 0 || t[0].phase === "failed") && { t };`, { timeout: 240000 });
    assert.deepEqual(left.t, []);
    assert.deepEqual(await app.run(`return window.__asked;`), [], "a one-page scan starts without a question");
    const id = await app.run(`return document.querySelector('[data-testid="shelf-book"]').dataset.bookId ?? null;`);
    const out = await app.invoke("ocr_output_path", { bookId: id });
    assert.equal(out.value, join(HOME, ".quillmar/ocr", `${id}.pdf`));

    // a reload forgets the run; opening the book finds the copy again
    await openShelf();
    await app.run(`document.querySelector('[data-testid="shelf-book"]').click();`);
    await app.waitFor(PAINTED, { timeout: 60000 });
    const badge = await app.waitFor(`const b = document.querySelector(".rd-top .scan-badge"); return b?.classList.contains("done") && [b.textContent, b.title];`, { timeout: 30000 });
    assert.deepEqual(badge, ["扫描版 · 已解析", "已注入不可见文字层：可搜索、可拖选、可划线"]);
    shot("ocr-badge-done");
    // the reader's full-text search finds a word of the scanned page in the copy's text layer
    await app.run(`document.querySelector('[title="全文搜索"]').click();`);
    await app.waitFor(`return document.activeElement?.classList.contains("search-input") ?? false;`);
    await app.run(`
      const input = document.querySelector(".search-input");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "君子");
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
    const found = await app.waitFor(`return /^共 \\d+ 条结果$/.test(document.querySelector(".search-status")?.textContent ?? "") && document.querySelector(".search-hits .search-snippet")?.textContent;`, { timeout: 60000 });
    assert.match(found, /君子/);
    await app.run(`document.querySelector(".search-panel .bm-close").click();`);
    await app.waitFor(`return !document.querySelector(".search-panel");`);
    // the reader holds the OCR'd copy: its text layer reflows (the scan itself has none to reflow)
    await app.run(`document.querySelector(".rd-text-mode").click();`);
    const toast = await app.waitFor(`return document.querySelector(".reader-toast")?.textContent || false;`, { timeout: 60000 });
    assert.match(toast, /^已重排为文本：\d+ 页/);
    // and that layer holds the page's words
    const text = execFileSync("pdftotext", [out.value, "-"], { encoding: "utf8" }).replace(/\s/g, "");
    for (const word of ["识别", "君子"]) assert.ok(text.includes(word), `${word} in ${text}`);
  });

  it("asks before a long scan, shows its page progress, and a cancel from the toast ends it", async () => {
    await openShelf();
    await app.run(`window.__asked = []; window.confirm = (m) => (window.__asked.push(m), true);`);
    await app.run(`document.querySelector('[data-testid="nav-import"]').click();`);
    await app.waitFor(cards(2), { timeout: 30000 });
    const asked = await app.waitFor(`return window.__asked.length > 0 && window.__asked;`, { timeout: 30000 });
    assert.deepEqual(asked, ["这是一本 51 页的扫描书，全书识别预计需要 1.1 小时，建议挂机运行，识别结果将自动保存。是否现在开始？"]);
    const running = await app.waitFor(`const t = (() => { ${TOAST} })(); return t.length === 1 && t[0].phase === "running" && t;`, { timeout: 60000 });
    assert.equal(running[0].title, "正在解析文字层 · scan-51");
    assert.match(running[0].line, /^第 \d+ \/ 51 页 · 文字识别中$/);
    shot("ocr-toast-long");
    await app.run(`document.querySelector(".ocr-toast-btn").click();`);
    await app.waitFor(`return !document.querySelector(".ocr-toast");`, { timeout: 30000 });
    const id = await app.run(`return [...document.querySelectorAll('[data-testid="shelf-book"]')].find((c) => c.dataset.bookTitle === "scan-51").dataset.bookId;`);
    assert.equal((await app.invoke("ocr_output_path", { bookId: id })).value, null);
  });
});

describe("OCR without an engine in the desktop program", () => {
  const third = join(HOME, "书库", "第三卷.pdf");
  const NO_ENGINE = "已找到 Python，但没有 OCR 引擎：pip install paddlepaddle paddleocr";
  before(async () => {
    copyFileSync(join(FIXTURES, "scan-1.pdf"), third);
    const probe = join(work, "probe.txt");
    writeFileSync(probe, '{"engines":{"paddle":false,"tesseract":false},"python":"3.11.2"}\n');
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [third] }]));
    app = await startApp({
      env: {
        QM_TEST_DIALOG_SCRIPT: dialogs,
        QUILLMAR_PYTHON: "/usr/bin/python3",
        QUILLMAR_RESOURCE_DIR: join(import.meta.dirname, "../fixtures/ocr-res"),
        FAKE_OCR_PROBE_SCENARIO: probe,
      },
    });
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    execFileSync("xdotool", ["windowmove", win, "0", "0"]);
  });
  after(async () => {
    await app?.close();
  });

  it("queues nothing, marks the book as needing an engine, and shows the install guide once", async () => {
    const ids = `return [...document.querySelectorAll('[data-testid="shelf-book"]')].map((c) => c.dataset.bookId);`;
    const earlier = await app.run(ids);
    await app.run(`document.querySelector('[data-testid="nav-import"]').click();`);
    await app.waitFor(cards(3), { timeout: 30000 });
    // the import titles it by the PDF's information ("scan-1", like the earlier copy), so the card is the new id
    const id = (await app.run(ids)).find((x) => !earlier.includes(x));
    const open = `document.querySelector('[data-testid="shelf-book"][data-book-id="${id}"]').click();`;
    await app.run(open);
    await app.waitFor(PAINTED, { timeout: 60000 });
    const guide = await app.waitFor(`return document.querySelector(".ocr-guide-why")?.textContent || false;`, { timeout: 30000 });
    assert.equal(guide, `当前状态：${NO_ENGINE}`);
    const badge = await app.run(`const b = document.querySelector(".rd-top .scan-badge"); return [b.className, b.textContent, b.title];`);
    assert.deepEqual(badge, ["scan-badge warn", "扫描版 · 需 OCR 引擎", `${NO_ENGINE}（点击查看安装指引）`]);
    assert.equal(await app.run(`return document.querySelector(".ocr-guide-cmd code").textContent.includes("Get-FileHash");`), true);
    shot("ocr-guide");
    // Escape closes the guide, not the reader
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
    assert.deepEqual(await app.run(`return [!!document.querySelector(".ocr-guide"), !!document.querySelector(".rd-top"), localStorage.getItem("qm.ocr.guide.dismissed")];`), [false, true, "1"]);
    // dismissed: reopening the book leaves it closed; the badge still opens it
    await openShelf();
    await app.run(open);
    await app.waitFor(PAINTED, { timeout: 60000 });
    await app.waitFor(`return !!document.querySelector(".rd-top .scan-badge.warn");`, { timeout: 30000 });
    assert.equal(await app.run(`return !!document.querySelector(".ocr-guide");`), false);
    await app.run(`document.querySelector(".rd-top .scan-badge").click();`);
    await app.waitFor(`return !!document.querySelector(".ocr-guide");`);
  });
});
