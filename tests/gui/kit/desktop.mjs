// Small waits and window look-ups for the desktop tests (X11 through xdotool).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";

/** Polls `check` every 100 ms until it returns something truthy, which it resolves; fails after `ms`. */
export async function until(check, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = check();
    if (v) return v;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/** Ids of the shown top-level windows whose title matches `pattern`, of process `pid` when given. */
export function shownWindows(pattern, pid) {
  const args = ["search", "--onlyvisible", ...(pid ? ["--pid", String(pid)] : []), "--name", pattern];
  try {
    return execFileSync("xdotool", args, { encoding: "utf8" }).split("\n").filter(Boolean);
  } catch {
    return []; // xdotool ends with 1 when nothing matches
  }
}
