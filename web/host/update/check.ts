// One update check in the page's mode, and the desktop install. The desktop asks the host's updater
// (signed packages, verified there); a browser reads the release manifest at the address the user gave,
// compares versions and only announces the release.
import { failureText, isDesktopRuntime } from "../bridge";
import { relaunch } from "../process";
import { check as updaterCheck, type DownloadEvent, type Update } from "../updater";
import type { UpdateState } from "./state";
import { compareVersions, parseUpdateManifest, type UpdateRelease } from "./versions";

export const MANIFEST_KEY = "qm.update.manifest";
export const LAST_CHECK_KEY = "qm.update.lastCheckAt";
export const CHECK_INTERVAL_MS = 86_400_000;

export type Report = (s: UpdateState) => void;

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // a full or refused storage only means the next check comes sooner
  }
}

export function setUpdateManifestUrl(address: string): void {
  write(MANIFEST_KEY, address.trim());
}

export function isUpdateCheckDue(now = Date.now()): boolean {
  const last = Number.parseInt(read(LAST_CHECK_KEY) ?? "", 10);
  return now - (Number.isFinite(last) ? last : 0) >= CHECK_INTERVAL_MS;
}

const stamp = () => write(LAST_CHECK_KEY, String(Date.now()));
const errorState = (current: string, err: unknown): UpdateState => ({
  status: "error",
  current,
  message: err instanceof Error ? err.message : failureText(err),
  attempt: 1,
});

/** The handle of the release the last desktop check found; memory only. */
let pending: Update | null = null;

export function pendingUpdate(): Update | null {
  return pending;
}

async function desktopCheck(current: string, report: Report, force: boolean): Promise<UpdateState> {
  if (!force && !isUpdateCheckDue()) return done(report, { status: "idle" });
  report({ status: "checking" });
  let found: Update | null;
  try {
    found = await updaterCheck();
  } catch (err) {
    stamp();
    return done(report, errorState(current, err));
  }
  stamp();
  pending = found;
  if (!found) return done(report, { status: "up-to-date", current });
  const notes = found.body
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter(Boolean);
  return done(report, { status: "available", current, release: { version: found.version, notes, url: "", critical: false } });
}

async function browserCheck(current: string, report: Report, force: boolean): Promise<UpdateState> {
  const address = (read(MANIFEST_KEY) ?? "").trim();
  if (!address) return done(report, { status: "unconfigured" });
  if (!force && !isUpdateCheckDue()) return done(report, { status: "idle" });
  report({ status: "checking" });
  let release: UpdateRelease;
  try {
    const res = await fetch(address, { cache: "no-store" });
    if (!res.ok) throw new Error("更新源返回 " + res.status);
    const parsed = parseUpdateManifest(await res.text());
    if (!parsed) throw new Error("更新源格式无法解析");
    release = parsed;
  } catch (err) {
    stamp();
    return done(report, errorState(current, err));
  }
  stamp();
  if (compareVersions(release.version, current) !== 1) return done(report, { status: "up-to-date", current });
  return done(report, { status: "available", current, release });
}

function done(report: Report, s: UpdateState): UpdateState {
  report(s);
  return s;
}

/** One check; `report` sees every state on the way, and the last one is returned. */
export function runUpdateCheck(current: string, report: Report, force: boolean): Promise<UpdateState> {
  return isDesktopRuntime() ? desktopCheck(current, report, force) : browserCheck(current, report, force);
}

/**
 * Downloads and installs the release the last desktop check found, with progress, then relaunches.
 * False when there is nothing to install here (a browser, or no handle since the page loaded).
 */
export async function runInstall(current: string, release: UpdateRelease, report: Report): Promise<boolean> {
  const handle = pending;
  if (!isDesktopRuntime() || !handle) return false;
  report({ status: "downloading", current, release, progress: 0 });
  let total = 0;
  let received = 0;
  try {
    await handle.downloadAndInstall((e: DownloadEvent) => {
      if (e.event === "Started") total = e.data.contentLength ?? 0;
      else if (e.event === "Progress") {
        received += e.data.chunkLength;
        report({ status: "downloading", current, release, progress: total > 0 ? Math.min(1, received / total) : 0 });
      }
    });
    report({ status: "downloaded", current, release });
    await relaunch();
  } catch (err) {
    report(errorState(current, err));
  }
  return true;
}
