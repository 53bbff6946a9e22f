// Small text tools of the material bank: cutting, white-space collapsing, the dedupe key and the deduping
// of a list, and the cleaning of one line of a breakdown section.

/** The first `n` UTF-16 units of a text. */
export const cut = (text: string, n: number) => (text.length > n ? text.slice(0, n) : text);

/** Any value as text with white-space runs collapsed and trimmed. */
export const collapse = (value: unknown) => (value == null ? "" : String(value)).replace(/\s+/g, " ").trim();

/** A value as collapsed text cut to `n`. */
export const field = (value: unknown, n: number) => cut(collapse(value), n);

const LEAD_MARK = /^[，。！？、；：'"（）()]/;

/** The text without white space and without one leading punctuation mark. */
export const dedupeKey = (text: string) => (text ?? "").replace(/\s+/g, "").replace(LEAD_MARK, "");

/** The items with a new, non-empty key, the first occurrence winning, at most `cap`. */
export function dedupeBy<T>(items: T[], key: (item: T) => string, cap: number): T[] {
  const seen = new Set<string>();
  const out: T[] = [];
  for (const item of items) {
    if (out.length >= cap) break;
    const k = key(item);
    if (!k || seen.has(k)) continue;
    seen.add(k);
    out.push(item);
  }
  return out;
}

/** The first 16 characters of the dedupe key: near repeats of scenes and cases count as one. */
export const headKey = (text: string) => dedupeKey(text).slice(0, 16);

const CHAPTER_TAG = /\s*\[(?:本章|第[^\]]*[·•])[^\]]*\]\s*$/;

/** A section line without its bullet, number, bold marks, quote mark and trailing chapter tag. */
export function cleanSectionLine(line: string): string {
  return line
    .replace(/^\s*(?:[-•·+]|\*(?!\*))\s*/, "")
    .replace(/^\d+[.、)]\s*/, "")
    .replace(/\*\*/g, "")
    .replace(/^>\s*/, "")
    .replace(CHAPTER_TAG, "")
    .trim();
}

/** The cleaned lines of a section text, those of at least 2 characters. */
export const sectionLines = (section: string) =>
  section
    .split(/\r?\n/)
    .map(cleanSectionLine)
    .filter((l) => l.length >= 2);

