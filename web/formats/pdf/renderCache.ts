// Rendered PDF pages kept by byte size: the least recently used go first once the budget is passed, but the
// two newest always stay.

/** 96 MiB of canvas pixels. */
export const RENDER_CACHE_BYTES = 100_663_296;
const ALWAYS_KEPT = 2;

export class RenderCache<T extends { width: number; height: number }> {
  private entries = new Map<string, T>();
  private total = 0;
  /** The largest byte total reached (benchmarks read it). */
  peakBytes = 0;

  constructor(readonly limit: number = RENDER_CACHE_BYTES) {}

  get bytes(): number {
    return this.total;
  }

  get size(): number {
    return this.entries.size;
  }

  /** The cached canvas, moved to the newest place. */
  get(key: string): T | undefined {
    const hit = this.entries.get(key);
    if (hit) {
      this.entries.delete(key);
      this.entries.set(key, hit);
    }
    return hit;
  }

  put(key: string, canvas: T): void {
    const old = this.entries.get(key);
    if (old) {
      this.entries.delete(key);
      this.total -= bytesOf(old);
    }
    this.entries.set(key, canvas);
    this.total += bytesOf(canvas);
    while (this.total > this.limit && this.entries.size > ALWAYS_KEPT) {
      const [oldest, c] = this.entries.entries().next().value!;
      this.entries.delete(oldest);
      this.total -= bytesOf(c);
    }
    this.peakBytes = Math.max(this.peakBytes, this.total);
  }

  clear(): void {
    this.entries.clear();
    this.total = 0;
  }
}

const bytesOf = (c: { width: number; height: number }) => c.width * c.height * 4;
