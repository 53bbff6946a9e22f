// Where each page of the continuous strip lies: heights from the page width and each page's aspect (the
// measured one once known), tops with a 12 px gap, the render window around the viewport and the page
// under its middle line.

export const STRIP_GAP = 12;
export const STRIP_MIN_PAGE_H = 40;
export const STRIP_FALLBACK_ASPECT = 0.707;

export interface StripLayout {
  tops: number[];
  heights: number[];
  /** The aspect each page was laid out with. */
  aspects: number[];
  column: number;
}

/** Lays out `pageCount` pages `pageW` wide; `aspectOf` gives a page's measured aspect or nothing. */
export function stripLayout(pageCount: number, pageW: number, aspect: number, aspectOf: (i: number) => number | undefined): StripLayout {
  const n = Math.max(0, Math.floor(pageCount));
  const tops = new Array<number>(n);
  const heights = new Array<number>(n);
  const aspects = new Array<number>(n);
  let y = 0;
  let sum = 0;
  for (let i = 0; i < n; i++) {
    const a = aspectOf(i) ?? aspect;
    const used = a > 0 && Number.isFinite(a) ? a : STRIP_FALLBACK_ASPECT;
    const h = Math.max(STRIP_MIN_PAGE_H, pageW / used);
    aspects[i] = a;
    tops[i] = y;
    heights[i] = h;
    y += h + STRIP_GAP;
    sum += h;
  }
  return { tops, heights, aspects, column: Math.max(0, sum + STRIP_GAP * (n - 1)) };
}

/** The last page whose top lies at or above y (0 when none does). */
export function pageAtY(layout: StripLayout, y: number): number {
  const { tops } = layout;
  let lo = 0;
  let hi = tops.length - 1;
  let found = 0;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] <= y) {
      found = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return found;
}

/** The pages whose extent meets [top − 0.75·boxH, top + 1.75·boxH], as [first, last] (last < first when none). */
export function renderWindow(layout: StripLayout, top: number, boxH: number): [number, number] {
  const n = layout.tops.length;
  if (!n) return [0, -1];
  const from = top - 0.75 * boxH;
  const to = top + 1.75 * boxH;
  let first = pageAtY(layout, from);
  if (layout.tops[first] + layout.heights[first] < from) first++;
  let last = pageAtY(layout, to);
  if (layout.tops[last] > to) last--;
  return [first, Math.min(n - 1, last)];
}

/** Where a stored position restores to: within the column, or null when it would be 0. */
export function initialTop(stored: number, column: number, boxH: number): number | null {
  const top = Math.max(0, Math.min(Math.max(0, column - boxH), Number.isFinite(stored) ? stored : 0));
  return top > 0 ? top : null;
}

/** The ground a strip page is painted on for a reader theme. */
export function stripGround(theme: string): string {
  switch (theme) {
    case "night":
      return "#121317";
    case "sepia":
      return "#F4ECD8";
    case "white":
      return "#ffffff";
    default:
      return "#F7F4EC";
  }
}

/** Whether a measured aspect differs from the one used by more than 0.5 %. */
export const aspectChanged = (used: number, measured: number | undefined) =>
  measured !== undefined && measured > 0 && Number.isFinite(measured) && Math.abs(measured - used) > 0.005 * Math.abs(used);
