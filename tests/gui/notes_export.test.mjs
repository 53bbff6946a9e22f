// Notes to other tools in the desktop program: the export dialog's Obsidian tab writes the vault tree
// into a folder chosen in the (scripted) folder dialog, refuses a typed folder outside the user's
// folders, and the Notion tab reaches a loopback stand-in that, like Notion's API, answers no CORS
// preflight: the page's own requests carry the token and version headers and create the pages.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const work = join(TMP, "notes-export");
const vault = join(HOME, "Documents", "我的 Vault");
const outside = join(TMP, "outside-vault");
const TOKEN = "secret_desktop_test_token_0123456789";
const PAGE = "0123456789abcdef0123456789abcdef";
const AT = Date.UTC(2026, 2, 7, 1, 5);

// The library the test exports, laid down through the dialog's own restore (the desktop build has no test hooks).
const book = (id, title, extra = {}) => ({ id, title, author: "作者", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: AT, lastReadAt: null, sourceRef: "", ...extra });
const mark = (id, bookId, i, extra = {}) => ({ id, bookId, blockIdx: i, start: 0, end: 1, text: `第 ${i + 1} 句`, color: "yellow", note: "", createdAt: AT + i * 60000, ...extra });
const BACKUP = {
  app: "Quillmar",
  format: 1,
  exportedAt: AT,
  data: {
    books: [book("b1", '问:答 "书"'), book("b2", '问:答 "书"'), book("b3", "...", { format: "pdf", pageCount: 9 })],
    progress: [],
    bookmarks: [],
    marks: [mark("m1", "b1", 0, { chapter: "第一章", note: "想法\r\n第二行" }), mark("m2", "b1", 1), mark("m3", "b2", 0, { color: "green" }), mark("m4", "b3", 4, { text: "PDF 里的一句" })],
    settings: {},
    shares: [],
    cards: [],
    readingSessions: [],
  },
};
const RESTORE = `
  const input = document.querySelector('[data-testid="exp-backup-file"]');
  const files = new DataTransfer();
  files.items.add(new File([${JSON.stringify(JSON.stringify(BACKUP))}], "backup.json", { type: "application/json" }));
  input.files = files.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
  return true;`;

/** Sets a React-controlled field's value the way typing does. */
const TYPE = (testId, value) => `
  const el = document.querySelector('[data-testid="${testId}"]');
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, ${JSON.stringify(value)});
  el.dispatchEvent(new Event("input", { bubbles: true }));
  return true;`;
const CLICK = (testId) => `document.querySelector('[data-testid="${testId}"]').click(); return true;`;
const TEXT = (testId) => `return document.querySelector('[data-testid="${testId}"]')?.textContent ?? null;`;
const TAB = (label) => `[...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === ${JSON.stringify(label)}).click(); return true;`;

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? walk(p) : [p];
  });
}

describe("notes to other tools in the desktop program", () => {
  let app;
  let server;
  const seen = [];
  const created = [];
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(HOME, "Documents"), { recursive: true });
    writeFileSync(join(work, "dialogs.json"), JSON.stringify([{ dialog: "confirm", answer: true }, { dialog: "open", answer: vault, delayMs: 400 }]));
    // like Notion's API: no CORS headers at all, a refused preflight
    server = createServer((req, res) => {
      let body = "";
      req.on("data", (d) => (body += d));
      req.on("end", () => {
        seen.push({ method: req.method, path: req.url, headers: req.headers, body });
        const reply = (status, json) => res.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(json));
        if (req.method === "OPTIONS") return reply(400, { object: "error", status: 400, code: "invalid_request", message: "preflight" });
        if (req.headers.authorization !== `Bearer ${TOKEN}`) return reply(401, { object: "error", status: 401, code: "unauthorized", message: "API token is invalid." });
        if (req.headers["notion-version"] !== "2022-06-28") return reply(400, { object: "error", status: 400, code: "missing_version", message: "version" });
        if (req.method === "GET" && req.url === "/v1/users/me") return reply(200, { object: "user", type: "bot", name: "机器人", bot: { owner: { type: "user", user: { name: "小林" } } } });
        if (req.method === "POST" && req.url === "/v1/pages") {
          const page = JSON.parse(body);
          if (page.parent.page_id !== PAGE || Object.keys(page.properties).join() !== "title") return reply(400, { object: "error", status: 400, code: "validation_error", message: "bad page" });
          created.push(page);
          return reply(200, { object: "page", id: "p" + created.length });
        }
        return reply(404, { object: "error", status: 404, code: "object_not_found", message: "nothing here" });
      });
    });
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: join(work, "dialogs.json"), QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
    const openDialog = async () => {
      await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
      await app.run(CLICK("nav-toolbox"));
      await app.waitFor(`return !!document.querySelector('[data-testid="toolbox-export"]');`);
      await app.run(CLICK("toolbox-export"));
      await app.waitFor(`return document.querySelectorAll('[role="tab"]').length === 4;`);
    };
    await openDialog();
    await app.run(RESTORE);
    await app.waitFor(`return document.querySelector('[data-testid="exp-backup-msg"]')?.textContent === "恢复成功，正在刷新…";`);
    // the page reloads after a restore
    await app.waitFor(`return !document.querySelector('[data-testid="exp-backup-msg"]');`, { timeout: 30000 });
    await app.run(`localStorage.setItem("qm.export.notion.api", "http://127.0.0.1:${server.address().port}/v1"); return true;`);
    await openDialog();
  });
  after(async () => {
    await app?.close();
    server?.close();
  });

  it("writes the vault tree into the folder chosen in the folder dialog", async () => {
    await app.run(TAB("Obsidian"));
    await app.waitFor(`return !!document.querySelector('[data-testid="obs-pick"]');`, { timeout: 30000 });
    await app.run(CLICK("obs-pick"));
    await app.waitFor(`return document.querySelector('[data-testid="obs-folder"]').value !== "";`);
    const call = readFileSync(join(work, "dialogs.log"), "utf8").trim().split("\n").map((l) => JSON.parse(l)).find((c) => c.dialog === "open");
    assert.equal(call.dialog, "open");
    assert.equal(call.options.title, "选择 Obsidian vault 目录");
    assert.equal(call.options.directory, true);
    await app.run(CLICK("obs-write"));
    const msg = await app.waitFor(`const t = document.querySelector('[data-testid="obs-msg"]')?.textContent; return t && t.startsWith("已写入") ? t : null;`);
    assert.equal(msg, `已写入 6 个文件到 ${vault}`);
    const files = walk(vault).map((p) => relative(vault, p)).sort();
    assert.deepEqual(files, [
      "Quillmar/untitled.md",
      "Quillmar/批注/untitled-批注.md",
      "Quillmar/批注/问_答 _书_ (2)-批注.md",
      "Quillmar/批注/问_答 _书_-批注.md",
      "Quillmar/问_答 _书_ (2).md",
      "Quillmar/问_答 _书_.md",
    ]);
    // the front matter parses (PyYAML) back to the titles, and every link names a note that exists
    const notes = files.map((f) => readFileSync(join(vault, f), "utf8"));
    const yaml = JSON.parse(
      execFileSync("python3", ["-c", "import sys, json, yaml; print(json.dumps([yaml.safe_load(d) for d in json.load(sys.stdin)]))"], {
        input: JSON.stringify(notes.map((n) => /^---\n([\s\S]*?)\n---\n/.exec(n)[1])),
        encoding: "utf8",
      }),
    );
    assert.deepEqual(yaml.map((d) => d.book ?? d.title), ["...", "...", '问:答 "书"', '问:答 "书"', '问:答 "书"', '问:答 "书"']);
    const names = new Set(files.map((f) => f.replace(/^Quillmar\//, "").replace(/\.md$/, "")));
    const links = notes.flatMap((n) => [...n.matchAll(/\[\[([^\]|#]+)[^\]]*\]\]/g)].map((m) => m[1]));
    assert.equal(links.length, 4);
    for (const l of links) assert.ok(names.has(l), `link to ${l}`);
  });

  it("refuses a typed folder outside the user's folders", async () => {
    await app.run(TYPE("obs-folder", outside));
    await app.run(CLICK("obs-write"));
    const msg = await app.waitFor(`const t = document.querySelector('[data-testid="obs-msg"]')?.textContent; return t && t.startsWith("写入失败") ? t : null;`);
    assert.match(msg, /^写入失败：forbidden path: /);
    assert.equal(existsSync(outside), false);
  });

  it("checks the token and pushes pages to a Notion stand-in that answers no CORS preflight", async () => {
    await app.run(TAB("Notion"));
    await app.waitFor(`return !!document.querySelector('[data-testid="notion-token"]');`, { timeout: 30000 });
    await app.run(TYPE("notion-token", TOKEN));
    await app.run(TYPE("notion-parent", PAGE));
    await app.run(CLICK("notion-verify"));
    assert.equal(await app.waitFor(`const t = document.querySelector('[data-testid="notion-check"]')?.textContent; return t && t !== "验证中…" ? t : null;`), "✓ Token 有效（小林）");
    await app.run(CLICK("notion-push"));
    const msg = await app.waitFor(`const t = document.querySelector('[data-testid="notion-msg"]')?.textContent; return t && !t.startsWith("推送中") ? t : null;`);
    assert.equal(msg, "✓ 完成：新建 4 个页面");
    assert.equal(created.length, 4);
    const meta = created[0].children[0].paragraph.rich_text[0].text.content;
    assert.match(meta, /^书名：问:答 "书" · 作者：作者 · 位置：第一章 · 时间：2026-03-07 \d\d:\d\d · 章节：第一章$/);
    assert.equal(seen.some((s) => s.method === "OPTIONS"), false);
    const post = seen.find((s) => s.method === "POST");
    assert.equal(post.headers.origin, "quillmar://localhost");
    assert.equal(post.headers["content-type"], "application/json");
    // the token lives in the secret store, not in the page's local storage
    assert.equal(await app.run(`return Object.keys(localStorage).some((k) => (localStorage.getItem(k) ?? "").includes(${JSON.stringify(TOKEN)}));`), false);
  });
});
