// Even sampling of a book's chunks and the small worker pool that runs the sampled requests.

/** At most k items spread evenly, the first and the last always among them. */
export function sampleEvenly<T>(items: readonly T[], k: number): T[] {
  const n = items.length;
  if (n <= k) return items.slice();
  if (k <= 0) return [];
  if (k === 1) return [items[0]];
  const out: T[] = [];
  for (let s = 0; s < k; s++) out.push(items[Math.round((s * (n - 1)) / (k - 1))]);
  return out;
}

/**
 * Runs task over the items with at most `concurrency` at once; each worker takes the next item not yet
 * taken. The first failing task fails the pool at once; the remaining workers still finish their items,
 * and their results go unused. A task asks `live()` before it reports: false once the pool has failed,
 * when whoever waited for the pool has moved on.
 */
export function runPool<T>(
  items: readonly T[],
  concurrency: number,
  task: (item: T, index: number, live: () => boolean) => Promise<void>,
): Promise<void> {
  let next = 0;
  let failed = false;
  const live = () => !failed;
  const worker = async () => {
    while (next < items.length) {
      const at = next++;
      try {
        await task(items[at], at, live);
      } catch (e) {
        failed = true;
        throw e;
      }
    }
  };
  const workers = Math.min(Math.max(1, concurrency), items.length);
  return Promise.all(Array.from({ length: workers }, worker)).then(() => undefined);
}
