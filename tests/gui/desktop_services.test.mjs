// The desktop services under Xvfb: single instance, close to tray, the tray icon and menu, the
// window's size and position across runs, the book commands from the page, and the fatal start-up
// path when the data folder is unusable. An XEmbed tray (trayer) stands in for the desktop's panel.
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { BINARY, startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;

const launched = [];
/** Runs the program directly (no WebDriver); resolves {code, stderr} when it ends. */
function launch(args = [], env = {}) {
  const child = spawn(BINARY, args, { env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "pipe"] });
  launched.push(child);
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const ended = new Promise((resolve) => child.on("exit", (code) => resolve({ code, stderr })));
  return { child, ended };
}

async function within(promise, ms, what) {
  return Promise.race([promise, sleep(ms).then(() => assert.fail(`${what}: no end within ${ms} ms`))]);
}

function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8" }).trim();
}

/** The id of the shown window titled "Quillmar", polled until it appears. */
async function shownWindow(timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      const ids = xdotool("search", "--onlyvisible", "--name", "^Quillmar$").split("\n").filter(Boolean);
      if (ids.length) return ids[0];
    } catch {
      /* none yet */
    }
    if (Date.now() > end) throw new Error("no Quillmar window was shown");
    await sleep(100);
  }
}

function geometry(id) {
  const out = xdotool("getwindowgeometry", "--shell", id);
  const v = Object.fromEntries(out.split("\n").map((l) => l.split("=")));
  return { x: +v.X, y: +v.Y, width: +v.WIDTH, height: +v.HEIGHT };
}

// A system tray on the top-right corner: the status icon sits in its 24 x 24 slot.
const TRAY_ICON = { x: 1908, y: 12 };
let trayer;
async function startTray() {
  trayer = spawn("trayer", ["--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "24",
    "--height", "24", "--transparent", "false"], { stdio: "ignore" });
  await sleep(500);
}
function stopTray() {
  trayer?.kill("SIGTERM");
}

/** Chooses "退出" in the tray icon's menu (right click, second item); retries while the icon is not
 * yet in the tray. Resolves the program's end. */
async function trayQuit(run) {
  for (let attempt = 0; attempt < 5; attempt++) {
    xdotool("mousemove", String(TRAY_ICON.x), String(TRAY_ICON.y), "click", "3");
    await sleep(400);
    xdotool("key", "Down", "Down", "Return");
    const end = await Promise.race([run.ended, sleep(3000).then(() => null)]);
    if (end) return end;
    xdotool("key", "Escape");
  }
  assert.fail("the tray menu did not end the program");
}

process.on("exit", () => launched.forEach((c) => c.exitCode === null && c.kill("SIGKILL")));

describe("start-up with an unusable data folder", () => {
  it("ends with sqlite connect failed and exit code 101", async () => {
    const home = join(TMP, "blocked-home");
    mkdirSync(home, { recursive: true });
    writeFileSync(join(home, ".quillmar"), "a file where the data folder belongs");
    const { ended } = launch([], { HOME: home });
    const { code, stderr } = await within(ended, 60000, "blocked start-up");
    assert.equal(code, 101);
    assert.match(stderr, /sqlite connect failed/);
    assert.match(stderr, /\[tray\] build failed: /, "no tray runs in this test");
  });
});

describe("the running application", () => {
  let app;
  before(async () => {
    await startTray();
    app = await startApp();
    await app.waitFor(`return !!window.__QUILLMAR_IPC__ && document.readyState === "complete";`);
  });
  after(async () => {
    await app?.invoke("__test_exit", { code: 0 }).catch(() => {});
    await app?.close();
    stopTray();
  });

  const visible = async () => (await app.invoke("__test_window")).value.visible;

  it("hides on close, keeps the page, and comes back with a left click on the tray icon", async () => {
    await app.run(`window.__counter = 41; window.__counter++;`);
    const tray = (await app.invoke("__test_tray")).value;
    assert.equal(tray.built, true);
    await app.invoke("__test_close");
    assert.equal(await visible(), false);
    xdotool("mousemove", String(tray.x + tray.width / 2), String(tray.y + tray.height / 2), "click", "1");
    await app.waitFor(`return (await window.__QUILLMAR_IPC__.invoke("__test_window")).visible;`, { timeout: 5000 });
    assert.equal(await app.run(`return window.__counter;`), 42, "the page was not reloaded");
  });

  it("a second launch shows the hidden window and ends with exit code 0", async () => {
    await app.invoke("__test_close");
    assert.equal(await visible(), false);
    const { code } = await within(launch(["/some/book.pdf"]).ended, 10000, "second launch");
    assert.equal(code, 0);
    await app.waitFor(`return (await window.__QUILLMAR_IPC__.invoke("__test_window")).visible;`, { timeout: 5000 });
    assert.equal(await app.run(`return window.__counter;`), 42);
  });

  it("answers the book commands from the page", async () => {
    const bytes = randomBytes(3 * 1024 * 1024 + 17);
    const path = join(TMP, "书 one.bin");
    writeFileSync(path, bytes);
    const sha = (b) => createHash("sha256").update(b).digest("hex");
    const size = Buffer.alloc(8);
    size.writeBigUInt64LE(BigInt(bytes.length));
    await app.invoke("__test_grant_open", { paths: [path, "/nope/x.pdf"] });  // as the open dialog would
    const r = await app.run(
      `const ipc = window.__QUILLMAR_IPC__;
       const meta = await ipc.invoke("book_metadata", { path: arguments[0] });
       const buf = await ipc.invoke("read_book_bytes", { path: arguments[0] });
       const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", buf)))
         .map((b) => b.toString(16).padStart(2, "0")).join("");
       const imported = await ipc.invoke("import_book_from_path", { id: "bk1", path: arguments[0] });
       const deleted = await ipc.invoke("delete_book_link", { bookId: "bk1" });
       const missing = await ipc.invoke("read_book_bytes", { path: "/nope/x.pdf" }).catch((e) => e);
       return { keys: Object.keys(meta), meta, isBuffer: buf instanceof ArrayBuffer, length: buf.byteLength, digest,
                importedId: imported.id, importedAt: imported.imported_at, deleted, missing };`,
      path,
    );
    assert.deepEqual(r.keys, ["id", "path", "size", "mtime_ms", "sha256", "imported_at"]);
    assert.equal(r.meta.id, "");
    assert.equal(r.meta.path, path);
    assert.equal(r.meta.size, bytes.length);
    assert.equal(r.meta.imported_at, 0);
    assert.equal(r.meta.sha256, sha(Buffer.concat([bytes.subarray(0, 1024 * 1024), size])));
    assert.equal(r.isBuffer, true);
    assert.equal(r.length, bytes.length);
    assert.equal(r.digest, sha(bytes));
    assert.equal(r.importedId, "bk1");
    assert.ok(r.importedAt > 1.7e12);
    assert.equal(r.deleted, null);
    assert.deepEqual(r.missing, { code: 10001, message: "path not found: /nope/x.pdf" });
  });
});

describe("quitting from the tray", () => {
  before(startTray);
  after(() => {
    stopTray();
    launched.forEach((c) => c.exitCode === null && c.kill("SIGKILL"));
  });

  it("exits with code 0 and the next start restores size and position", async () => {
    const first = launch();
    const id = await shownWindow();
    xdotool("windowsize", id, "1000", "700");
    xdotool("windowmove", id, "120", "90");
    await sleep(300);
    assert.equal((await trayQuit(first)).code, 0);

    const second = launch();
    const again = geometry(await shownWindow());
    assert.deepEqual(again, { x: 120, y: 90, width: 1000, height: 700 });
    assert.equal((await trayQuit(second)).code, 0);
  });
});
