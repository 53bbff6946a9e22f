// Reading order of a PDF page by recursive XY-cut: split at wide enough white strips between columns first,
// then between rows, and read the leaves top to bottom, left to right.

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

type Axis = "x" | "y";

const MAX_DEPTH = 6;

const lo = (b: Box, axis: Axis) => (axis === "x" ? b.x : b.y);
const hi = (b: Box, axis: Axis) => (axis === "x" ? b.x + b.w : b.y + b.h);

/** Cut positions along an axis: the middles of the empty strips at least `minGap` wide and nearly as wide as the widest. */
export function findGaps(items: readonly Box[], axis: Axis, minGap: number): number[] {
  if (!items.length) return [];
  let start = Infinity;
  let end = -Infinity;
  for (const it of items) {
    start = Math.min(start, lo(it, axis));
    end = Math.max(end, hi(it, axis));
  }
  const extent = end - start;
  if (!(extent > 0) || !(minGap > 0)) return [];
  const bins = Math.max(16, Math.min(240, Math.round(extent / 3)));
  const used = new Uint8Array(bins);
  for (const it of items) {
    const a = Math.max(0, Math.floor(((lo(it, axis) - start) / extent) * bins));
    const b = Math.min(bins, Math.ceil(((hi(it, axis) - start) / extent) * bins));
    used.fill(1, a, Math.max(a, b));
  }
  const runs: [number, number][] = [];
  for (let i = 0; i < bins; ) {
    if (used[i]) {
      i++;
      continue;
    }
    let j = i;
    while (j < bins && !used[j]) j++;
    runs.push([i, j]);
    i = j;
  }
  const longest = runs.reduce((m, [a, b]) => Math.max(m, b - a), 0);
  const least = Math.max(1, Math.ceil((minGap / extent) * bins));
  return runs.filter(([a, b]) => b - a >= least && b - a >= 0.45 * longest).map(([a, b]) => start + ((a + b) / 2 / bins) * extent);
}

/** The parts the cuts make (by item centre; a centre on a cut goes before it), or null when the split is not worth it. */
export function splitAt<T extends Box>(items: readonly T[], cuts: readonly number[], axis: Axis): T[][] | null {
  if (!cuts.length) return null;
  const parts: T[][] = Array.from({ length: cuts.length + 1 }, () => []);
  for (const it of items) {
    const centre = (lo(it, axis) + hi(it, axis)) / 2;
    let k = 0;
    for (const c of cuts) if (c < centre) k++;
    parts[k].push(it);
  }
  const filled = parts.filter((p) => p.length);
  return filled.length >= 2 && filled.every((p) => p.length >= 2) ? filled : null;
}

function median(values: number[]): number {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

/** The leaves of the recursive cut of `items` on a page `pageW` wide, in reading order (each leaf unsorted). */
export function xyCut<T extends Box>(items: readonly T[], pageW: number, depth = 0, columns = true): T[][] {
  if (items.length <= 1 || depth > MAX_DEPTH) return [items.slice()];
  if (columns) {
    let left = Infinity;
    let right = -Infinity;
    for (const it of items) {
      left = Math.min(left, it.x);
      right = Math.max(right, it.x + it.w);
    }
    const minGap = Math.max(12, Math.min(0.025 * pageW, 0.03 * (right - left)));
    const parts = splitAt(items, findGaps(items, "x", minGap), "x");
    if (parts) return parts.flatMap((p) => xyCut(p, pageW, depth + 1, false));
  }
  const m = median(items.map((it) => it.h)) || 10;
  const parts = splitAt(items, findGaps(items, "y", Math.max(6, 0.8 * m)), "y");
  if (parts) return parts.flatMap((p) => xyCut(p, pageW, depth + 1, depth === 0));
  return [items.slice()];
}

/** The page's items in reading order: the leaves of the cut, each read by top, then left. */
export function readingOrder<T extends Box>(items: readonly T[], pageW: number): T[] {
  if (items.length <= 1) return items.slice();
  return xyCut(items, pageW).flatMap((leaf) => leaf.sort((a, b) => a.y - b.y || a.x - b.x));
}
