// When the GPU curl gives up its costliest touches: every draw's interval since the one before counts;
// a net run of slow frames drops the renderer to reduced quality for the rest of its life.

/** A frame slower than this (ms since the previous draw) counts as slow. */
export const SLOW_FRAME_MS = 26;
/** Net slow frames beyond which the renderer degrades. */
export const SLOW_FRAME_LIMIT = 30;

export class CurlFrameStats {
  /** 1 full quality, 0 reduced for good. */
  quality: 0 | 1 = 1;
  /** Net count of slow frames. */
  slow = 0;
  /** Time of the previous draw, 0 before the first. */
  lastAt = 0;
  private drawn = false;

  /** Records a draw at `now` (ms) and yields the quality for the next. */
  record(now: number): 0 | 1 {
    const interval = this.drawn ? now - this.lastAt : 0;
    this.drawn = true;
    this.lastAt = now;
    if (this.quality === 1) {
      this.slow = interval > SLOW_FRAME_MS ? this.slow + 1 : Math.max(0, this.slow - 1);
      if (this.slow > SLOW_FRAME_LIMIT) this.quality = 0;
    }
    return this.quality;
  }
}
