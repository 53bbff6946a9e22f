// The reading time shown for a book: its stored sessions plus what the open clock has counted.
import type { ReadingSession } from "../../store";

/** Seconds stored for `bookId` plus `pendingSec` (rounded) not yet stored. */
export function totalReadingSec(sessions: readonly ReadingSession[], bookId: string, pendingSec = 0): number {
  let sum = 0;
  for (const s of sessions) if (s.bookId === bookId && Number.isFinite(s.durationSec)) sum += s.durationSec;
  return sum + Math.round(pendingSec);
}

/** "1 小时 5 分", "12 分钟" or "不到 1 分钟". */
export function formatReadingTime(sec: number): string {
  const s = Number.isFinite(sec) ? Math.max(0, sec) : 0;
  if (s >= 3600) return `${Math.floor(s / 3600)} 小时 ${Math.round((s % 3600) / 60)} 分`;
  if (s >= 60) return `${Math.round(s / 60)} 分钟`;
  return "不到 1 分钟";
}
