// The reading-session clock, free of timers and the DOM: the view calls `tick` every few seconds while the
// book is open and `stop` when it closes; both return the sessions to store.
import type { ReadingSession } from "../../store";

/** How often the view ticks the clock. */
export const SESSION_TICK_MS = 5000;
/** Counted time is stored in sessions of about this length. */
export const SESSION_CHUNK_SEC = 60;
/** A final stretch shorter than this is dropped. */
export const SESSION_MIN_SEC = 5;

export class SessionClock {
  private last: number;
  private acc = 0;

  constructor(
    readonly bookId: string,
    start: number,
  ) {
    this.last = start;
  }

  /** Counted seconds not yet stored. */
  get pendingSec(): number {
    return this.acc;
  }

  /**
   * One tick at `now`. While the page is hidden the clock restarts and nothing is counted; otherwise the
   * time since the last tick is counted, and a full minute becomes a session.
   */
  tick(now: number, visible: boolean): ReadingSession[] {
    const elapsed = Math.max(0, now - this.last) / 1000;
    this.last = now;
    if (!visible) return [];
    this.acc += elapsed;
    return this.acc >= SESSION_CHUNK_SEC ? this.take(now, 0) : [];
  }

  /** Stops counting: what was counted since the last stored session, when it is long enough. */
  stop(now: number): ReadingSession[] {
    return this.take(now, SESSION_MIN_SEC);
  }

  private take(now: number, minSec: number): ReadingSession[] {
    const d = Math.round(this.acc);
    this.acc = 0;
    this.last = now;
    return d >= minSec && d > 0 ? [{ bookId: this.bookId, startedAt: now - d * 1000, durationSec: d }] : [];
  }
}
