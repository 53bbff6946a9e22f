// The save routine in the real program under Xvfb, through the export dialog's backup button and the
// scripted save dialog: a chosen file is written; a file in a folder that does not exist yet is written
// by the host's export command; a path that cannot be written lands in "Downloads/Quillmar 导出", a
// second time as "… (2).json"; a cancelled dialog writes nothing and says nothing.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const work = join(TMP, "export-save");
const dialogs = join(work, "dialogs.json");
const chosen = join(HOME, "Documents", "备份.json");
const newFolder = join(HOME, "新建文件夹", "备份.json");
const blocked = join(HOME, "blocker", "备份.json");
const fallbackDir = join(HOME, "Downloads", "Quillmar 导出");

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;
const MESSAGE = `const m = document.querySelector('[data-testid="exp-backup-msg"]');
  const b = m?.querySelector("b");
  return { text: m?.textContent ?? null, path: b?.title ?? null };`;

/** Clicks the backup button and waits until it is enabled again; the message line then. */
async function saveBackup(app) {
  await app.run(`document.querySelector('[data-testid="exp-backup-export"]').click();`);
  await app.waitFor(`const b = document.querySelector('[data-testid="exp-backup-export"]'); return !!b && !b.disabled;`);
  return app.run(MESSAGE);
}

describe("saving an export in the desktop program", () => {
  let app;
  before(async () => {
    mkdirSync(work, { recursive: true });
    mkdirSync(join(HOME, "Documents"), { recursive: true });
    mkdirSync(join(HOME, "Downloads"), { recursive: true });
    writeFileSync(join(HOME, "blocker"), "a file where a folder would be");
    writeFileSync(dialogs, JSON.stringify([
      { dialog: "save", answer: chosen, delayMs: 400 },
      { dialog: "save", answer: newFolder, delayMs: 400 },
      { dialog: "save", answer: blocked, delayMs: 400 },
      { dialog: "save", answer: blocked, delayMs: 400 },
      { dialog: "save", answer: null, delayMs: 1500 },
    ]));
    app = await startApp({ env: { QM_TEST_DIALOG_SCRIPT: dialogs, QM_TEST_DIALOG_LOG: join(work, "dialogs.log") } });
    await app.waitFor(SHELF, { timeout: 30000 });
    await app.run(`document.querySelector('[data-testid="nav-toolbox"]').click();`);
    await app.waitFor(`return !!document.querySelector('[data-testid="toolbox-export"]');`);
    await app.run(`document.querySelector('[data-testid="toolbox-export"]').click();`);
    await app.waitFor(`return !!document.querySelector('[data-testid="exp-backup-export"]');`);
  });
  after(async () => {
    await app?.close();
  });

  it("writes the file chosen in the save dialog", async () => {
    const msg = await saveBackup(app);
    assert.equal(msg.text, "已导出完整备份（书架 / 进度 / 笔记 / 高亮 / 设置）。");
    const backup = JSON.parse(readFileSync(chosen, "utf8"));
    assert.equal(backup.app, "Quillmar");
    assert.deepEqual(Object.keys(backup.data), ["books", "progress", "bookmarks", "marks", "settings", "shares", "cards", "readingSessions"]);
    const [call] = readFileSync(join(work, "dialogs.log"), "utf8").trim().split("\n").map((l) => JSON.parse(l));
    assert.match(call.options.defaultPath, /^quillmar-backup-\d{4}-\d{2}-\d{2}\.json$/);
    assert.deepEqual(call.options.filters, [{ name: "JSON 备份", extensions: ["json"] }]);
  });

  it("writes into a folder that does not exist yet through the host", async () => {
    await saveBackup(app);
    assert.equal(JSON.parse(readFileSync(newFolder, "utf8")).app, "Quillmar");
  });

  it("puts what cannot be written there into the fallback folder, numbering a second copy", async () => {
    const first = await saveBackup(app);
    assert.match(first.text, /^已导出到 …\/Quillmar 导出\/quillmar-backup-[\d-]+\.json（保存对话框未弹出，已放进「下载\/Quillmar 导出」）打开所在文件夹$/);
    assert.equal(first.path.startsWith(fallbackDir + "/"), true);
    const second = await saveBackup(app);
    assert.match(second.path, / \(2\)\.json$/);
    const files = readdirSync(fallbackDir).sort();
    assert.equal(files.length, 2);
    for (const f of files) assert.equal(JSON.parse(readFileSync(join(fallbackDir, f), "utf8")).app, "Quillmar");
    assert.equal(existsSync(blocked), false);
  });

  it("a cancelled dialog writes nothing and clears the message", async () => {
    const msg = await saveBackup(app);
    assert.equal(msg.text, null);
    assert.equal(readdirSync(fallbackDir).length, 2);
  });
});
