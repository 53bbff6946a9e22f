// The last few painted pages of a flow document, so that a turn's back page (painted ahead as a neighbour)
// comes from memory: a spread's two halves and both halves of the spreads either side of it. Keys carry
// everything the picture depends on; a new document starts a new cache.
export const PAGE_CACHE_SIZE = 6;

export class PageCache<T> {
  private entries = new Map<string, Promise<T>>();
  constructor(private readonly size = PAGE_CACHE_SIZE) {}

  /** The cached paint for the key, or a new one from `paint` (a failed paint is not kept). */
  get(key: string, paint: () => Promise<T>): Promise<T> {
    const hit = this.entries.get(key);
    if (hit) {
      this.entries.delete(key);
      this.entries.set(key, hit);
      return hit;
    }
    const made = paint();
    this.entries.set(key, made);
    made.catch(() => {
      if (this.entries.get(key) === made) this.entries.delete(key);
    });
    while (this.entries.size > this.size) this.entries.delete(this.entries.keys().next().value!);
    return made;
  }

  /** Keeps a paint made elsewhere (the layout's first page) for the view that asks for it next. */
  put(key: string, made: Promise<T>): void {
    this.get(key, () => made);
  }

  clear(): void {
    this.entries.clear();
  }
}
