// The arithmetic of the AI progress bar: a job's (done, total) reports as a percentage that never reaches
// 100 and an estimate of the seconds left.

/** 8 before the total is known; then 6–96 by the share done, never above 97. */
export function progressPercent(done: number, total: number): number {
  if (!(total > 0)) return 8;
  return Math.min(97, Math.round((done / total) * 90) + 6);
}

/** Seconds left at the pace so far; 0 when nothing or everything is done, else at least 3. */
export function remainingSeconds(done: number, total: number, startedAt: number, now: number): number {
  if (!(done > 0) || done >= total) return 0;
  const elapsed = Math.max(0, now - startedAt) / 1000;
  return Math.max(3, Math.round((elapsed / done) * (total - done)));
}
