// The one update state of the page: the top bar, the settings page, the version badges and the
// shell's toasts all show it.
import { runInstall, runUpdateCheck } from "./check";
import type { UpdateState } from "./state";

let state: UpdateState = { status: "idle" };
let running = "";
const subscribers = new Set<() => void>();

function set(next: UpdateState): void {
  state = next;
  for (const s of subscribers) s();
}

export function getUpdateState(): UpdateState {
  return state;
}

export function subscribeUpdateState(fn: () => void): () => void {
  subscribers.add(fn);
  return () => subscribers.delete(fn);
}

/** The running version, set once at start-up. */
export function setRunningVersion(version: string): void {
  running = version;
}

export function runningVersion(): string {
  return running;
}

/** A check, unless the version is not known yet, one is under way, or (unforced) a release is announced. */
export function checkForUpdate(force = false): void {
  if (!running || state.status === "checking" || state.status === "downloading") return;
  if (!force && state.status === "available") return;
  void runUpdateCheck(running, set, force);
}

/** Installs the announced release (desktop only); false when nothing was started. */
export async function installUpdate(): Promise<boolean> {
  if (state.status !== "available" || !state.release) return false;
  return runInstall(running, state.release, set);
}

export function dismissUpdate(): void {
  set({ status: "idle" });
}

/** Tests start from a fresh store. */
export function resetUpdateStore(): void {
  state = { status: "idle" };
  running = "";
}
