// A small W3C WebDriver client for the desktop tests: starts WebKitWebDriver, opens a session that
// launches the Quillmar binary with --automation, and drives the main web view over plain HTTP.
import { spawn } from "node:child_process";
import { openSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { createServer } from "node:net";
import { createServer as createHttpServer } from "node:http";
import { setTimeout as sleep } from "node:timers/promises";

export const BINARY = process.env.QM_BINARY;
const DRIVER = process.env.QM_WEBDRIVER ?? "/usr/bin/WebKitWebDriver";
const LAUNCHER = join(import.meta.dirname, "launch-app.sh");
export const WATCHED_LAUNCHER = join(import.meta.dirname, "launch-app-watched.sh");
// Read when used: a caller may point QM_TEST_TMP elsewhere between runs.
const tmp = () => process.env.QM_TEST_TMP ?? "/tmp";
/** The driver's and the program's output (a file, so no leftover process holds the test's pipes). */
export const logPath = () => join(tmp(), "app.log");

/** Whether a process with this pid is still running. */
export function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function recordedPids() {
  try {
    return readFileSync(join(tmp(), "app.pids"), "utf8").split("\n").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

/** Waits until every program instance the kit started has ended; false on timeout. */
async function waitForExit(ms) {
  const end = Date.now() + ms;
  while (recordedPids().some(alive)) {
    if (Date.now() > end) return false;
    await sleep(50);
  }
  return true;
}

/** Ends every program instance the kit started that is still running (TERM, then KILL). */
async function endLeftovers() {
  const file = join(tmp(), "app.pids");
  const pids = recordedPids();
  for (const pid of pids) if (alive(pid)) process.kill(pid, "SIGTERM");
  for (let i = 0; i < 40 && pids.some(alive); i++) await sleep(50);
  for (const pid of pids) if (alive(pid)) process.kill(pid, "SIGKILL");
  rmSync(file, { force: true });
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ""}`);
    this.value = value;
  }
}

export class Session {
  constructor(base, id, driver) {
    this.base = base;
    this.id = id;
    this.driver = driver;
  }

  async cmd(method, path, body) {
    const res = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new WebDriverError(res.status, json.value);
    return json.value;
  }

  title() {
    return this.cmd("GET", "/title");
  }
  url() {
    return this.cmd("GET", "/url");
  }
  navigate(url) {
    return this.cmd("POST", "/url", { url });
  }
  windowRect() {
    return this.cmd("GET", "/window/rect");
  }
  setWindowRect(rect) {
    return this.cmd("POST", "/window/rect", rect);
  }
  setTimeouts(t) {
    return this.cmd("POST", "/timeouts", t);
  }
  /** Runs `body` (the text of an async function body) in the page; returns what it returns. */
  run(body, ...args) {
    return this.cmd("POST", "/execute/async", {
      script: `const done = arguments[arguments.length - 1];
        (async function () { ${body} }).apply(null, Array.from(arguments).slice(0, -1))
          .then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: e instanceof Error ? "Error: " + e.message : e }));`,
      args,
    }).then((r) => {
      if (!r.ok) throw Object.assign(new Error("page script rejected"), { rejection: r.e });
      return r.v;
    });
  }
  /** `invoke` through the page bridge: {ok, value} or {ok: false, error}. Byte replies come back as {bytes: n, head}. */
  invoke(cmd, args) {
    return this.run(
      `try {
         const v = await window.__QUILLMAR_IPC__.invoke(arguments[0], arguments[1]);
         if (v instanceof ArrayBuffer) return { ok: true, value: { bytes: v.byteLength, head: Array.from(new Uint8Array(v.slice(0, 4))) } };
         return { ok: true, value: v };
       } catch (e) {
         return { ok: false, error: e, isError: e instanceof Error };
       }`,
      cmd,
      args ?? {},
    );
  }
  async waitFor(body, { timeout = 15000, interval = 100 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const v = await this.run(body).catch(() => false);
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out waiting for: ${body}`);
      await sleep(interval);
    }
  }

  /** Ends the program through its normal exit path (storage written out), then the session and driver.
   * `programEnded`: the program the session drove has ended already (nothing to ask or wait for). */
  async close({ programEnded = false } = {}) {
    if (!programEnded) await this.invoke("__test_exit", { code: 0 }).catch(() => {});
    if (!programEnded && !(await waitForExit(10000))) {
      try {
        await fetch(`${this.base}/session/${this.id}`, { method: "DELETE", signal: AbortSignal.timeout(10000) });
      } catch {
        /* the driver may be gone already */
      }
    }
    this.driver.kill("SIGTERM");
    await new Promise((r) => (this.driver.exitCode !== null ? r() : this.driver.once("exit", r)));
    await endLeftovers();
  }
}

let quietUpdates = null;
/**
 * A release manifest on loopback that announces nothing newer: the program's daily update check at start
 * then ends "up to date" at once instead of asking the real update host (and showing a failure toast).
 * Tests of the updater pass their own QM_TEST_UPDATER_ENDPOINT.
 */
export async function quietUpdateEndpoint() {
  quietUpdates ??= new Promise((resolve) => {
    const server = createHttpServer((_req, res) => {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ version: "0.0.1", notes: "", platforms: {} }));
    });
    server.unref();
    server.listen(0, "127.0.0.1", () => resolve(`http://127.0.0.1:${server.address().port}/latest.json`));
  });
  return quietUpdates;
}

/**
 * Starts WebKitWebDriver on a free port and waits until it answers its status. The port is only free when
 * it is picked: a test running beside this one may take it first (its loopback fakes listen on any free
 * port too), so the driver then fails to bind and the port answers for another server. A status without
 * the WebDriver "ready" member, or a driver that has ended, means another port.
 */
async function startDriver(env) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const log = openSync(logPath(), "a");
    const driver = spawn(DRIVER, [`--port=${port}`, "--host=127.0.0.1"], { stdio: ["ignore", log, log], env });
    const base = `http://127.0.0.1:${port}`;
    const end = Date.now() + 15000;
    let ours = false;
    while (driver.exitCode === null && driver.signalCode === null && Date.now() < end) {
      try {
        const res = await fetch(`${base}/status`);
        const body = res.ok ? await res.json().catch(() => null) : null;
        if (body?.value && "ready" in body.value) {
          // another test's driver may answer while ours is still failing to bind: ours must outlive a moment
          await sleep(150);
          ours = driver.exitCode === null && driver.signalCode === null;
          break;
        }
      } catch {
        /* not listening yet */
      }
      await sleep(50);
    }
    if (ours) return { driver, base };
    driver.kill("SIGTERM");
    if (attempt === 3) throw new Error("WebKitWebDriver did not start");
  }
}

/** Starts WebKitWebDriver and a session running the app with --automation (plus `args`); `launcher`
 * is the script the driver starts (launch-app.sh, or launch-app-watched.sh to record exit codes). */
export async function startApp({ args = [], binary = BINARY, env = {}, launcher = LAUNCHER } = {}) {
  if (!binary) throw new Error("QM_BINARY is not set");
  const driverEnv = { ...process.env, QM_TEST_UPDATER_ENDPOINT: await quietUpdateEndpoint(), QM_TEST_GUIDE_SEEN: "1", QM_APP_BINARY: binary, ...env };
  const { driver, base } = await startDriver(driverEnv);
  const res = await fetch(`${base}/session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary: launcher, args: ["--automation", ...args] } },
      },
    }),
  });
  const json = await res.json();
  if (!res.ok) {
    driver.kill("SIGTERM");
    await endLeftovers();
    const tail = readFileSync(logPath(), "utf8").split("\n").slice(-20).join("\n");
    throw Object.assign(new WebDriverError(res.status, json.value), { log: tail });
  }
  const session = new Session(base, json.value.sessionId, driver);
  await session.setTimeouts({ script: 60000 });
  // The page is loaded after the setup step; wait until the bridge answers (a busy machine is slow).
  try {
    await session.waitFor(
      `return location.protocol === "quillmar:" && document.readyState === "complete" && !!window.__QUILLMAR_IPC__;`,
      { timeout: 90000 },
    );
  } catch (e) {
    await session.close();  // nothing left running to hold the test open
    throw e;
  }
  return session;
}
