// What the page's bridge does with hostile input in the real program: a path of a megabyte is refused
// at once (its resolution is linear and capped at PATH_MAX); a body nested 200,000 levels deep is an
// argument error, not a crash; error texts never quote a huge argument whole; and the book commands
// read only files the user chose (open dialog), indexed books, the folder of an indexed HTML book and
// the OCR output folder. reveal_export_file shows only what the program wrote or was granted.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const work = join(TMP, "hostile");
const dialogs = join(work, "dialogs.json");
const books = join(HOME, "书");

describe("hostile input through the bridge", () => {
  let app;
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(books, "img"), { recursive: true });
    mkdirSync(join(HOME, ".ssh"), { recursive: true });
    mkdirSync(join(HOME, "elsewhere"), { recursive: true });
    writeFileSync(join(books, "a.txt"), "第一章\n正文");
    writeFileSync(join(books, "page.html"), "<html><body><p>正文</p><img src='img/p.png'></body></html>");
    writeFileSync(join(books, "img", "p.png"), "PNG bytes");
    writeFileSync(join(HOME, ".ssh", "id_rsa"), "PRIVATE KEY");
    writeFileSync(join(HOME, "elsewhere", "notes.txt"), "private notes");
    writeFileSync(dialogs, JSON.stringify([{ dialog: "open", answer: [join(books, "a.txt"), join(books, "page.html")] }]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
  });
  after(async () => {
    await app?.close();
  });

  it("refuses a path longer than PATH_MAX at once, and still resolves long legal ones", async () => {
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const huge = await ipc.invoke("plugin:fs|exists", { path: arguments[0] + "/" + "a/".repeat(500000) }).then((v) => v, (e) => e);
      const legal = await ipc.invoke("plugin:fs|exists", { path: arguments[0] + "/" + "a/".repeat(1900) }).then((v) => v, (e) => e);
      return { huge, legal };`, HOME);
    assert.equal(r.huge, `path too long: ${HOME.length + 1 + 1000000} bytes, the system allows at most 4095`);
    assert.equal(r.legal, false);
  });

  it("answers a body nested 200,000 levels deep with an argument error and keeps running", async () => {
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      // the nested text itself as the body, sent as JSON (the page's own JSON.stringify cannot nest so deep)
      const deep = new TextEncoder().encode("[".repeat(200000) + "]".repeat(200000));
      const asJson = { headers: { "content-type": "application/json" } };
      const out = [];
      for (const cmd of ["book_metadata", "plugin:fs|exists"]) out.push(await ipc.invoke(cmd, deep, asJson).then(() => "ok", (e) => e));
      out.push(await ipc.invoke("__test_echo", { value: 7 }));
      return out;`);
    assert.deepEqual(r, [
      "invalid args for command `book_metadata`: the body nests arrays and objects deeper than 512 levels",
      "invalid args for command `plugin:fs|exists`: the body nests arrays and objects deeper than 512 levels",
      7,
    ]);
  });

  it("never quotes a huge argument whole in an error", async () => {
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const big = "/" + "x".repeat(2 * 1024 * 1024);
      const out = [];
      for (const [cmd, args] of [["plugin:fs|exists", { path: big }], ["read_book_bytes", { path: big }],
                                 ["plugin:store|load", { path: "y".repeat(1024 * 1024) }]]) {
        const e = await ipc.invoke(cmd, args).then(() => "ok", (e) => e);
        out.push(typeof e === "string" ? e.length : JSON.stringify(e).length);
      }
      return out;`);
    for (const n of r) assert.ok(n < 5000, `an error text of ${n} characters`);
  });

  it("reads only book files the user chose, indexed books and their neighbours, and OCR outputs", async () => {
    const read = (path) => app.invoke("read_book_bytes", { path }).then((r) => (r.ok ? "read" : r.error.code));
    const refusedBefore = await read(join(books, "a.txt"));
    // the open dialog grants what it returns
    const chosen = await app.invoke("plugin:dialog|open", { options: { multiple: true } });
    assert.deepEqual(chosen.value, [join(books, "a.txt"), join(books, "page.html")]);
    assert.equal((await app.invoke("import_book_from_path", { id: "bk-html", path: join(books, "page.html") })).ok, true);
    mkdirSync(join(HOME, ".quillmar", "ocr"), { recursive: true });
    writeFileSync(join(HOME, ".quillmar", "ocr", "bk.pdf"), "%PDF");

    const outcomes = {};
    for (const p of [
      join(books, "a.txt"),
      join(books, "page.html"),
      join(books, "img", "p.png"),
      join(HOME, ".quillmar", "ocr", "bk.pdf"),
      join(HOME, ".ssh", "id_rsa"),
      join(books, "..", ".ssh", "id_rsa"),
      join(HOME, "elsewhere", "notes.txt"),
      join(HOME, ".quillmar", "quillmar.sqlite"),
      "/etc/passwd",
    ]) {
      outcomes[p] = await read(p);
    }
    assert.equal(refusedBefore, 10003);
    assert.deepEqual(outcomes, {
      [join(books, "a.txt")]: "read",
      [join(books, "page.html")]: "read",
      [join(books, "img", "p.png")]: "read",
      [join(HOME, ".quillmar", "ocr", "bk.pdf")]: "read",
      [join(HOME, ".ssh", "id_rsa")]: 10003,
      [join(books, "..", ".ssh", "id_rsa")]: 10003,
      [join(HOME, "elsewhere", "notes.txt")]: 10003,
      [join(HOME, ".quillmar", "quillmar.sqlite")]: 10003,
      "/etc/passwd": 10003,
    });
    const meta = await app.invoke("book_metadata", { path: join(HOME, ".ssh", "id_rsa") });
    assert.deepEqual(meta.error, {
      code: 10003,
      message: `path not allowed: ${join(HOME, ".ssh", "id_rsa")} (choose the book in the import dialog or drop it on the window)`,
    });
    const imported = await app.invoke("import_book_from_path", { id: "bk-x", path: "/etc/passwd" });
    assert.equal(imported.error.code, 10003);
  });

  it("reveals only files the program wrote or the save dialog granted", async () => {
    const r = await app.invoke("reveal_export_file", { path: join(HOME, "elsewhere", "notes.txt") });
    assert.equal(r.error, "只能显示本程序保存的文件");
  });
});
