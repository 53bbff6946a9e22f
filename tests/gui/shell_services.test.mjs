// Plugin services in the real program under Xvfb: permissions, file system, scripted dialogs,
// native confirm, outside links, downloads, updater against a loopback server, secrets.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { installFakeBrowser } from "./kit/fake-browser.mjs";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;
const work = join(TMP, "services");
const outside = join(work, "outside");
const installed = join(work, "install", "quillmar");
const program = Buffer.concat([Buffer.alloc(300000, 7), Buffer.from("new build")]);
let pkg;

// A release package (the program's folder as a gzip-compressed tar) signed with a throwaway release
// key made here; its secret half dies with the test folder.
function signPackage() {
  const release = join(work, "release");
  mkdirSync(join(release, "ocr"), { recursive: true });
  writeFileSync(join(release, "quillmar"), program, { mode: 0o755 });
  writeFileSync(join(release, "ocr", "ocr_pipeline.py"), "new script");
  execFileSync("tar", ["-czf", join(work, "pkg.bin"), "-C", release, "."]);
  pkg = readFileSync(join(work, "pkg.bin"));
  execFileSync("minisign", ["-G", "-W", "-p", join(work, "k.pub"), "-s", join(work, "k.sec")], { stdio: "ignore" });
  execFileSync("minisign", ["-S", "-s", join(work, "k.sec"), "-m", join(work, "pkg.bin")], { stdio: "ignore" });
  return {
    pubkey: readFileSync(join(work, "k.pub")).toString("base64"),
    signature: readFileSync(join(work, "pkg.bin.minisig")).toString("base64"),
  };
}

describe("plugin services", () => {
  let app;
  let server;
  let browser;
  before(async () => {
    browser = installFakeBrowser();
    mkdirSync(outside, { recursive: true });
    mkdirSync(join(work, "install"), { recursive: true });
    writeFileSync(installed, "old build");
    const { pubkey, signature } = signPackage();
    server = createServer((req, res) => {
      const port = server.address().port;
      if (req.url === "/latest.json") {
        res.setHeader("Content-Type", "application/json");
        res.end(JSON.stringify({
          version: "0.2.65", notes: "更快", pub_date: "2026-12-01T00:00:00Z",
          platforms: { "linux-x86_64": { url: `http://127.0.0.1:${port}/pkg.bin`, signature } },
        }));
      } else if (req.url === "/pkg.bin") {
        res.setHeader("Content-Length", pkg.length);
        res.end(pkg);
      } else {
        res.statusCode = 404;
        res.end();
      }
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    writeFileSync(join(work, "dialogs.json"), JSON.stringify([
      { dialog: "save", answer: join(outside, "导出.md"), delayMs: 350 },
      { dialog: "confirm", answer: false },
      { dialog: "confirm", answer: true },
    ]));
    app = await startApp({
      env: {
        QM_TEST_DIALOG_SCRIPT: join(work, "dialogs.json"),
        QM_TEST_DIALOG_LOG: join(work, "dialogs.log"),
        QM_TEST_DOWNLOAD_LOG: join(work, "downloads.log"),
        QM_TEST_UPDATER_ENDPOINT: `http://127.0.0.1:${server.address().port}/latest.json`,
        QM_TEST_UPDATER_PUBKEY: pubkey,
        QM_TEST_UPDATER_INSTALL_PATH: installed,
        // No session bus: the secret store must fall back to memory (and never prompt).
        DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/qm-bus",
      },
    });
  });
  after(async () => {
    await app?.close();
    server?.close();
  });

  it("refuses what the capability does not grant, with the exact text", async () => {
    assert.deepEqual(await app.invoke("plugin:fs|remove", { path: join(HOME, "x") }), {
      ok: false, error: "Command plugin:fs|remove not allowed by ACL", isError: false,
    });
    const ws = await app.invoke("plugin:window-state|save_window_state", {});
    assert.equal(ws.error, "Command plugin:window-state|save_window_state not allowed by ACL");
    const menu = await app.invoke("plugin:menu|new", {});
    assert.equal(menu.error, "Command plugin:menu|new not found");
  });

  it("writes a Markdown note into a vault under Documents and refuses paths outside the scope", async () => {
    const vault = join(HOME, "Documents", "vault");
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const dir = arguments[0] + "/a";
      const before = await ipc.invoke("plugin:fs|exists", { path: dir });
      await ipc.invoke("plugin:fs|mkdir", { path: dir, options: { recursive: true } });
      await ipc.invoke("plugin:fs|write_text_file", { path: dir + "/b.md", contents: "# 笔记\\n正文" });
      const back = new TextDecoder().decode(await ipc.invoke("plugin:fs|read_text_file", { path: dir + "/b.md" }));
      const refusals = [];
      for (const path of ["/etc/passwd", arguments[1] + "/.ssh/id_rsa", arguments[0] + "/../../../etc/passwd"]) {
        refusals.push(await ipc.invoke("plugin:fs|read_file", { path }).then(() => "read", (e) => e));
      }
      return { before, back, refusals };`, vault, HOME);
    assert.equal(r.before, false);
    assert.equal(r.back, "# 笔记\n正文");
    assert.equal(readFileSync(join(vault, "a", "b.md"), "utf8"), "# 笔记\n正文");
    assert.deepEqual(r.refusals, [
      "forbidden path: /etc/passwd",
      `forbidden path: ${HOME}/.ssh/id_rsa`,
      `forbidden path: ${vault}/../../../etc/passwd`,
    ]);
  });

  it("makes the file chosen in the save dialog writable, wherever it is", async () => {
    const target = join(outside, "导出.md");
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const denied = await ipc.invoke("plugin:fs|write_text_file", { path: arguments[0], contents: "x" }).then(() => "written", (e) => e);
      const t0 = performance.now();
      const path = await ipc.invoke("plugin:dialog|save", { options: { defaultPath: "导出.md", filters: [{ name: "Markdown", extensions: ["md"] }] } });
      const waited = performance.now() - t0;
      await ipc.invoke("plugin:fs|write_file", { path, data: Array.from(new TextEncoder().encode("导出内容")) });
      const listing = await ipc.invoke("plugin:fs|read_dir", { path: arguments[1] }).then(() => "listed", (e) => e);
      return { denied, path, waited, listing };`, target, outside);
    assert.equal(r.denied, `forbidden path: ${target}`);
    assert.equal(r.path, target);
    assert.ok(r.waited >= 300, `the scripted dialog answered after ${r.waited} ms`);
    assert.equal(readFileSync(target, "utf8"), "导出内容");
    assert.equal(r.listing, `forbidden path: ${outside}`);
    const logged = readFileSync(join(work, "dialogs.log"), "utf8").trim().split("\n").map((l) => JSON.parse(l));
    assert.deepEqual(logged[0].options.filters, [{ name: "Markdown", extensions: ["md"] }]);
  });

  it("answers confirm() natively before the page goes on; Cancel leaves everything as it was", async () => {
    const r = await app.run(`
      localStorage.setItem("qm.test.keep", "1");
      const first = confirm("删除这本书？");
      if (first) localStorage.removeItem("qm.test.keep");
      const afterCancel = localStorage.getItem("qm.test.keep");
      const second = confirm("确定？");
      return { first, afterCancel, second };`);
    assert.deepEqual(r, { first: false, afterCancel: "1", second: true });
  });

  it("refuses outside link clicks and never leaves the app", async () => {
    const r = await app.run(`
      const a = document.createElement("a");
      a.href = "https://example.org/blank"; a.target = "_blank"; a.textContent = "x";
      document.body.appendChild(a);
      const refused = new Promise((resolve) => {
        const warn = console.warn;
        console.warn = (...args) => { console.warn = warn; resolve(args.map(String).join(" ")); };
      });
      a.click();
      a.remove();
      const message = await Promise.race([refused, new Promise((r) => setTimeout(() => r("no refusal"), 3000))]);
      return { message, href: location.href };`);
    assert.match(r.message, /not allowed to open https:\/\/example\.org\/blank/);
    assert.equal(r.href, "quillmar://localhost/index.html");
    assert.deepEqual(browser.opened(), []);
  });

  it("saves downloads into Downloads under a free name without asking", async () => {
    mkdirSync(join(HOME, "Downloads"), { recursive: true });
    writeFileSync(join(HOME, "Downloads", "反馈.json"), "old");
    await app.run(`
      const a = document.createElement("a");
      a.href = URL.createObjectURL(new Blob(['{"a":1}'], { type: "application/json" }));
      a.download = "反馈.json";
      document.body.appendChild(a); a.click(); a.remove();`);
    const saved = join(HOME, "Downloads", "反馈 (2).json");
    for (let i = 0; i < 100 && !existsSync(join(work, "downloads.log")); i++) await sleep(100);
    assert.equal(readFileSync(join(work, "downloads.log"), "utf8"), saved + "\n");
    assert.equal(readFileSync(saved, "utf8"), '{"a":1}');
    assert.equal(readFileSync(join(HOME, "Downloads", "反馈.json"), "utf8"), "old");
  });

  it("announces the release the day's check at start found, in the top bar and in a toast", async () => {
    const shown = await app.waitFor(`
      const toast = document.querySelector('[data-testid="upd-toast"]');
      const nav = document.querySelector('[data-testid="nav-update"]');
      return toast && nav ? { toast: toast.textContent, nav: nav.textContent, title: nav.title } : false;`, { timeout: 20000 });
    assert.deepEqual(shown, { toast: "发现新版本 0.2.65立即更新×", nav: "升级 v0.2.65", title: "发现新版本 0.2.65，点击立即升级" });
    // "later" closes it; the top bar goes back to the version
    await app.run(`document.querySelector('[data-testid="upd-toast"] .upd-close').click();`);
    await app.waitFor(`return !document.querySelector('[data-testid="upd-toast"]') && !!document.querySelector('[data-testid="nav-version"]');`);
  });

  it("checks, downloads with progress, verifies and installs an update from a loopback server", async () => {
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const release = await ipc.invoke("plugin:updater|check", {});
      const events = [];
      const id = ipc.listen("updater://progress", (e) => { if (e.payload.channel === "c1") events.push(e.payload); });
      await ipc.invoke("plugin:updater|download_and_install", { rid: release.rid, channel: "c1" });
      for (let i = 0; i < 50 && !events.some((e) => e.event === "Finished"); i++) await new Promise((r) => setTimeout(r, 50));
      ipc.unlisten("updater://progress", id);
      return { version: release.version, body: release.body, events };`);
    assert.equal(r.version, "0.2.65");
    assert.equal(r.body, "更快");
    assert.equal(r.events[0].event, "Started");
    assert.equal(r.events[0].data.contentLength, pkg.length);
    assert.equal(r.events.at(-1).event, "Finished");
    const sum = r.events.filter((e) => e.event === "Progress").reduce((n, e) => n + e.data.chunkLength, 0);
    assert.equal(sum, pkg.length);
    assert.deepEqual(readFileSync(installed), program);
    assert.equal(readFileSync(join(work, "install", "ocr", "ocr_pipeline.py"), "utf8"), "new script");
    assert.ok(statSync(installed).mode & 0o100, "installed program is executable");
  });

  it("keeps secrets in memory for the session when no Secret Service runs", async () => {
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const set = await ipc.invoke("plugin:secrets|set", { key: "qm.sync.token", value: "tok-123" });
      const loaded = await ipc.invoke("plugin:secrets|load", {});
      return { set, loaded };`);
    assert.deepEqual(r.set, { persisted: false });
    assert.deepEqual(r.loaded, { values: { "qm.sync.token": "tok-123" }, storage: "memory" });
  });
});
