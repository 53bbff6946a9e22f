// The text side of selecting: which characters make a word, the word under a tapped offset, a span between
// two hit points, and the text of a span.
import type { BookDocument, HitPoint, SelectionSpan } from "../../formats";

/** A Han ideograph of the basic block (U+4E00..U+9FA5). */
export const isHan = (c: string | undefined): boolean => !!c && c >= "\u4e00" && c <= "\u9fa5";

/** Word characters: Han ideographs, ASCII letters and ASCII digits. */
export const isWordChar = (c: string | undefined): boolean => !!c && (isHan(c) || /^[A-Za-z0-9]$/.test(c));

/**
 * The word at offset `o` of `text` as [start, end): two characters of Chinese (punctuation left out), the
 * whole run of letters and digits of a Latin word (also from the space or punctuation right after it), or
 * the single character when there is no word.
 */
export function wordRangeAt(text: string, o: number): [number, number] {
  const len = text.length;
  if (!len) return [o, o + 1];
  const c = o < len ? text[o] : text[len - 1];
  if (isHan(c)) {
    let s = Math.min(o, len - 1);
    while (s < len && !isWordChar(text[s])) s++;
    let e = Math.min(len, s + 2);
    while (e > s && !isWordChar(text[e - 1])) e--;
    if (e <= s) e = Math.min(len, s + 1);
    return [s, e];
  }
  let s = o;
  while (s > 0 && isWordChar(text[s - 1])) s--;
  let e = o;
  while (e < len && isWordChar(text[e])) e++;
  if (e <= s) return [o, Math.min(len, o + 1)];
  return [s, e];
}

/** The span between two hit points: the lower block (or, in one block, the smaller offset) starts it. */
export function spanFromPoints(a: HitPoint, b: HitPoint): SelectionSpan {
  if (a.block === b.block) return { b1: a.block, o1: Math.min(a.offset, b.offset), b2: a.block, o2: Math.max(a.offset, b.offset) };
  const [s, e] = a.block < b.block ? [a, b] : [b, a];
  return { b1: s.block, o1: s.offset, b2: e.block, o2: e.offset };
}

/** Nothing selected: one block and no characters. */
export const isEmptySpan = (s: SelectionSpan): boolean => s.b1 === s.b2 && s.o2 <= s.o1;

export const sameSpan = (a: SelectionSpan | null, b: SelectionSpan | null): boolean =>
  a === b || (!!a && !!b && a.b1 === b.b1 && a.o1 === b.o1 && a.b2 === b.b2 && a.o2 === b.o2);

/** The selected text: the document's `textOfSpan`, else `textOfRange` inside one block, else "". */
export function textOfSelection(doc: BookDocument, s: SelectionSpan): string {
  if (typeof doc.textOfSpan === "function") return doc.textOfSpan(s);
  if (s.b1 === s.b2 && typeof doc.textOfRange === "function") return doc.textOfRange({ blockIdx: s.b1, start: s.o1, end: s.o2 }) ?? "";
  return "";
}

/** A block's whole text ("" when the document cannot give it). */
export const blockText = (doc: BookDocument, block: number): string =>
  (typeof doc.textOfRange === "function" ? doc.textOfRange({ blockIdx: block, start: 0, end: 1e9 }) : "") ?? "";
