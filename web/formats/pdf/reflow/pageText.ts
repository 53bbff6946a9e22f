// One PDF page's text in reading order, with a map from every character back to its offset in the page's
// PDF text stream (-1 for a space the reflow put in), and the reverse map.
import { isWordGap, type PdfTextItem } from "../geometry";
import { readingOrder } from "./xyCut";

export interface ReflowPageText {
  text: string;
  /** Per UTF-16 unit of `text`: its offset in the PDF page's stream, or -1 for an inserted space. */
  charMap: Int32Array;
  items: PdfTextItem[];
}

export const emptyPageText = (): ReflowPageText => ({ text: "", charMap: new Int32Array(0), items: [] });

const ALNUM = /[A-Za-z0-9]/;

export function reflowPageText(items: readonly PdfTextItem[], pageW: number): ReflowPageText {
  const ordered = readingOrder(items, pageW);
  let text = "";
  const map: number[] = [];
  let prev: PdfTextItem | null = null;
  for (const it of ordered) {
    if (prev) {
      const newLine = Math.abs(it.y - prev.y) > Math.max(1, 0.4 * prev.h);
      const joinsWords = newLine && ALNUM.test(prev.str[prev.str.length - 1] ?? "") && ALNUM.test(it.str[0] ?? "");
      if (isWordGap(it.x - (prev.x + prev.w), it.h) || joinsWords) {
        text += " ";
        map.push(-1);
      }
    }
    text += it.str;
    for (let i = 0; i < it.str.length; i++) map.push(it.start + i);
    prev = it;
  }
  return { text, charMap: Int32Array.from(map), items: ordered };
}

/** PDF stream offset → reflow index (-1 where none), as long as the largest mapped offset + 2. */
export function reverseMap(charMap: Int32Array): Int32Array {
  let max = 0;
  for (const v of charMap) if (v > max) max = v;
  const rev = new Int32Array(max + 2).fill(-1);
  charMap.forEach((v, i) => {
    if (v !== -1) rev[v] = i;
  });
  return rev;
}
