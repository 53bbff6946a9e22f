// The faces of the page's font (the body's font list) that the reader uses and the shelf does not: the book
// title, the chapter line and the page numbers in tabular figures in its bars, and the "正在打开…" line the
// page area shows until the first page is drawn (laid out right after the click). The first text a page
// lays out in a face costs the engine a font lookup for every family of the list; in WebKitGTK on Linux,
// where the list's first seven families are not installed, that is about 35 ms a face. The shelf lays out a
// line in each while it is idle, so that the first book opened does not pay for them between the click and
// its first page. The end-to-end reader test checks that this list covers the reader.

export interface ChromeFace {
  size: number;
  weight: number;
  /** `font-variant-numeric`, when not "normal". */
  numeric?: string;
}

export const READER_CHROME_FACES: readonly ChromeFace[] = [
  { size: 20, weight: 400 },
  { size: 18, weight: 600 },
  { size: 13, weight: 400, numeric: "tabular-nums" },
  { size: 14, weight: 400, numeric: "tabular-nums" },
  { size: 15, weight: 400 },
];

/** A face as the end-to-end check names it: "<weight> <size>px <numeric>". */
export const faceName = (f: ChromeFace) => `${f.weight} ${f.size}px ${f.numeric ?? "normal"}`;
