// Decoded comic pages kept within a pixel budget: least recently used pages go first, the latest one always
// stays, and a page is never decoded twice at once.
import type { LoadedImage } from "../images";

export const COMIC_CACHE_PIXELS = 60_000_000;

export class ComicImageCache {
  /** Page → decoded image and its pixels; the Map's order is the recency, most recent last. */
  private readonly cached = new Map<number, { image: LoadedImage; pixels: number }>();
  private readonly pending = new Map<number, Promise<LoadedImage | null>>();
  private pixels = 0;

  constructor(
    private readonly decode: (page: number) => Promise<LoadedImage>,
    private readonly pageCount: () => number,
    readonly limit: number = COMIC_CACHE_PIXELS,
  ) {}

  /** The decoded page, or null for a page outside the book or one that does not decode. */
  ensure(page: number): Promise<LoadedImage | null> {
    if (!(page >= 0 && page < this.pageCount())) return Promise.resolve(null);
    const hit = this.cached.get(page);
    if (hit) {
      this.cached.delete(page);
      this.cached.set(page, hit);
      return Promise.resolve(hit.image);
    }
    const running = this.pending.get(page);
    if (running) return running;
    const job = this.decode(page).then(
      (image) => {
        this.pending.delete(page);
        this.put(page, image);
        return image;
      },
      () => {
        this.pending.delete(page);
        return null;
      },
    );
    this.pending.set(page, job);
    return job;
  }

  /** The decoded page when it is in the cache (its recency unchanged). */
  peek(page: number): LoadedImage | undefined {
    return this.cached.get(page)?.image;
  }

  /** Decodes the neighbours of a page ahead of a turn: +1, −1, +2, −2. */
  prefetch(page: number): void {
    for (const p of [page + 1, page - 1, page + 2, page - 2]) void this.ensure(p);
  }

  get totalPixels(): number {
    return this.pixels;
  }

  clear(): void {
    this.cached.clear();
    this.pixels = 0;
  }

  private put(page: number, image: LoadedImage): void {
    const pixels = Math.max(1, image.width * image.height);
    const old = this.cached.get(page);
    if (old) this.pixels -= old.pixels;
    this.cached.delete(page);
    this.cached.set(page, { image, pixels });
    this.pixels += pixels;
    for (const [p, entry] of this.cached) {
      if (this.pixels <= this.limit || this.cached.size <= 1) break;
      this.cached.delete(p);
      this.pixels -= entry.pixels;
    }
  }
}
