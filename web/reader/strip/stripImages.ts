// The strip's rendered pages: one off-screen canvas per page, bounded by pixels. When a new page would
// take the total past the budget, the pages farthest from the viewport go first (the render window brings
// them back on demand); a dropped canvas gives up its backing store at once. Pages whose rendering fails
// are tried again after a growing delay, and given up on after a few attempts.

/** Pixels the strip keeps rendered at most (about 384 MB of RGBA). */
export const STRIP_IMAGE_BUDGET = 96_000_000;
export const STRIP_RENDER_ATTEMPTS = 3;
/** Delay before the first retry of a failed page; it doubles with each failure. */
export const STRIP_RETRY_MS = 1000;

export interface StripImage {
  width: number;
  height: number;
}

export class StripImages<T extends StripImage = HTMLCanvasElement> {
  private images = new Map<number, T>();
  private failures = new Map<number, { count: number; retryAt: number }>();
  pixels = 0;

  constructor(
    private readonly budget = STRIP_IMAGE_BUDGET,
    private readonly release: (img: T) => void = () => {},
  ) {}

  get(page: number): T | undefined {
    return this.images.get(page);
  }

  has(page: number): boolean {
    return this.images.has(page);
  }

  get size(): number {
    return this.images.size;
  }

  /** Keeps a page's image; drops the pages farthest from `near` while the total is over the budget. */
  put(page: number, img: T, near: number): void {
    this.drop(page);
    this.images.set(page, img);
    this.pixels += img.width * img.height;
    this.failures.delete(page);
    if (this.pixels <= this.budget) return;
    const byDistance = [...this.images.keys()].filter((p) => p !== page).sort((a, b) => Math.abs(b - near) - Math.abs(a - near));
    for (const p of byDistance) {
      if (this.pixels <= this.budget) break;
      this.drop(p);
    }
  }

  drop(page: number): void {
    const img = this.images.get(page);
    if (!img) return;
    this.images.delete(page);
    this.pixels -= img.width * img.height;
    this.release(img);
  }

  clear(): void {
    for (const p of [...this.images.keys()]) this.drop(p);
    this.failures.clear();
  }

  /** Records a failed render; yields when to try again (ms from now), or null once given up. */
  failed(page: number, now: number): number | null {
    const count = (this.failures.get(page)?.count ?? 0) + 1;
    if (count >= STRIP_RENDER_ATTEMPTS) {
      this.failures.set(page, { count, retryAt: Infinity });
      return null;
    }
    const delay = STRIP_RETRY_MS * 2 ** (count - 1);
    this.failures.set(page, { count, retryAt: now + delay });
    return delay;
  }

  /** Whether a page may be rendered now (not given up on, not waiting for its retry). */
  mayRender(page: number, now: number): boolean {
    const f = this.failures.get(page);
    return !f || f.retryAt <= now;
  }
}

/** Frees an off-screen canvas's pixels now rather than whenever it is collected. */
export const releaseCanvas = (c: HTMLCanvasElement) => {
  c.width = 0;
  c.height = 0;
};
