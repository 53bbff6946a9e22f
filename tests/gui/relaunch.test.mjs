// The page's relaunch (process plugin "restart") in the real program under Xvfb: the page's
// before-exit hook runs, the old process ends with exit code 0, a new process with its own pid
// shows the window and holds the single-instance claim (a further launch hands over to it and ends).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { appendFileSync, existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, realpathSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { shownWindows, until } from "./kit/desktop.mjs";
import { BINARY, WATCHED_LAUNCHER, alive, startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const HOME = process.env.HOME;

/** Pids of running programs started from this test's folders (the relaunch is not the kit's child). */
function programPids() {
  const exe = realpathSync(BINARY);
  const marker = `\0QM_TEST_TMP=${TMP}\0`;
  return readdirSync("/proc").filter((d) => /^\d+$/.test(d)).map(Number).filter((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === exe && `\0${readFileSync(`/proc/${pid}/environ`, "latin1")}`.includes(marker);
    } catch {
      return false; // ended meanwhile, or not ours to read
    }
  });
}

/** "<pid> <code>" lines the watched launcher wrote when the programs it started ended. */
function exitCodes() {
  const file = join(TMP, "app.exits");
  if (!existsSync(file)) return new Map();
  return new Map(readFileSync(file, "utf8").split("\n").filter(Boolean).map((l) => l.split(" ").map(Number)));
}

describe("relaunch from the page", () => {
  let app;
  let relaunched = false;
  before(async () => {
    app = await startApp({ launcher: WATCHED_LAUNCHER });
  });
  after(async () => {
    // also ends a relaunched program left by a failure: its pid is in the kit's list
    await app?.close({ programEnded: relaunched });
  });

  it("ends the old process with code 0 after the page's before-exit hook, and a new process takes over", async () => {
    const [oldPid] = programPids();
    assert.ok(oldPid, "the program runs");
    mkdirSync(join(HOME, "Documents"), { recursive: true });
    const flushed = join(HOME, "Documents", "relaunch-flushed.txt");
    // Not awaited in the page: the process may be gone before the driver carries a reply back.
    await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      ipc.onBeforeExit(() => ipc.invoke("plugin:fs|write_text_file", { path: arguments[0], contents: "saved before relaunch" }));
      setTimeout(() => ipc.invoke("plugin:process|restart", {}), 0);`, flushed);

    await until(() => exitCodes().has(oldPid), "the old process to end", 15000);
    relaunched = true;
    assert.equal(exitCodes().get(oldPid), 0);
    // The relaunch is spawned through an intermediate child, a fork of the old program that lives for a
    // moment with the same executable and environment; so the new process is the one that shows the window.
    const seen = new Set();
    const newPid = await until(() => {
      const pids = programPids();
      for (const pid of pids) {
        if (!seen.has(pid)) appendFileSync(join(TMP, "app.pids"), `${pid}\n`); // ended by the kit after a failure
        seen.add(pid);
      }
      return pids.find((pid) => shownWindows("^Quillmar$", pid).length === 1);
    }, "the new process's window", 20000);
    assert.deepEqual(programPids(), [newPid], "one new process");
    assert.notEqual(newPid, oldPid);
    assert.equal(readFileSync(flushed, "utf8"), "saved before relaunch");

    await sleep(1500);
    assert.ok(alive(newPid), "the new process did not hand over and end");

    // The new process holds the claim: another launch hands over to it and ends with code 0.
    const other = spawn(BINARY, [join(HOME, "book.epub")], { stdio: "ignore" });
    const otherCode = await Promise.race([
      new Promise((resolve) => other.on("exit", (c) => resolve(c))),
      sleep(15000, undefined, { ref: false }).then(() => "still running"),
    ]);
    if (otherCode === "still running") other.kill("SIGKILL");
    assert.equal(otherCode, 0);
    assert.ok(alive(newPid));
    assert.deepEqual(programPids(), [newPid]);
    process.kill(newPid, "SIGTERM");
    await until(() => !alive(newPid), "the relaunched program to end", 10000);
  });
});
