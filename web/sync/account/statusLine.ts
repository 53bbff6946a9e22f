// The signed-in view's status line.
import type { SyncState } from "../engine";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** "刚刚", whole minutes or hours ago, else the local date. */
export function sinceText(at: number, now: number): string {
  const d = Math.max(0, now - at);
  if (d < MINUTE) return "刚刚";
  if (d < HOUR) return Math.floor(d / MINUTE) + " 分钟前";
  if (d < DAY) return Math.floor(d / HOUR) + " 小时前";
  return new Date(at).toLocaleDateString();
}

export function statusLine(enabled: boolean, state: SyncState, now: number): string {
  if (!enabled) return "同步未开启";
  if (state.status === "syncing") return "同步中…";
  return state.lastSyncAt > 0 ? "已同步 · " + sinceText(state.lastSyncAt, now) : "就绪";
}
