// Character classes of Chinese line breaking, as one flag table over UTF-16 code units.

const CHINESE = 1;
const LATIN = 2;
const NO_START = 4;
const NO_END = 8;
const COMPRESSIBLE = 16;
const HYPHENABLE = 32;
/** Punctuation that is a word of its own wherever it stands (for word boundaries, see `knownBreakBefore`). */
const LONE = 64;
/** Full-width comma, semicolon and colon: a word of their own next to a Chinese ideograph. */
const LONE_BY_HAN = 128;

/** Closing marks: may not begin a line (27). */
export const NO_START_CHARS = "，。、；：？！）］｝」』】〉》”’%,.;:!?)]}";
/** Opening marks: may not end a line (13). */
export const NO_END_CHARS = "（［｛「『【〈《“‘([{";
/** Closing punctuation counted at most half the font size at the end of a line (23). */
export const COMPRESSIBLE_CHARS = "。，、；：？！」』）】〉》.,;:!?)]}'";

const flags = new Uint8Array(65536);
const mark = (from: number, to: number, bit: number) => {
  for (let c = from; c <= to; c++) flags[c] |= bit;
};
const markAll = (chars: string, bit: number) => {
  for (let i = 0; i < chars.length; i++) flags[chars.charCodeAt(i)] |= bit;
};
for (const [a, b] of [
  [0x2e80, 0x2eff],
  [0x4e00, 0x9fff],
  [0xf900, 0xfaff],
  [0x3000, 0x303f],
  [0xff00, 0xffef],
])
  mark(a, b, CHINESE);
for (const [a, b] of [
  [0x41, 0x5a],
  [0x61, 0x7a],
  [0x30, 0x39],
])
  mark(a, b, LATIN | HYPHENABLE);
mark(0xc0, 0x24f, HYPHENABLE);
markAll("‐'.-", HYPHENABLE);
markAll(NO_START_CHARS, NO_START);
markAll(NO_END_CHARS, NO_END);
markAll(COMPRESSIBLE_CHARS, COMPRESSIBLE);
// Word-boundary classes of the Unicode rules: these are "Other" (never joined to a neighbour; no emoji
// among them), and the fallback splitter gives each a segment of its own too. The full-width comma,
// semicolon and colon join digits or letters on both sides only.
markAll("。、“”「」『』《》〈〉【】〔〕〖〗（）！？…—", LONE);
markAll("，；：", LONE_BY_HAN);

export const isChineseCode = (c: number) => (flags[c] & CHINESE) !== 0;
export const isLatinCode = (c: number) => (flags[c] & LATIN) !== 0;
export const isNoStart = (c: number) => (flags[c] & NO_START) !== 0;
export const isNoEnd = (c: number) => (flags[c] & NO_END) !== 0;
export const isCompressible = (c: number) => (flags[c] & COMPRESSIBLE) !== 0;

/** 1 when one code unit is Chinese and the other Latin (glue between them); NaN (absent) gives 0. */
export function glueCodes(a: number, b: number): number {
  const fa = flags[a] ?? 0;
  const fb = flags[b] ?? 0;
  return ((fa & CHINESE) && (fb & LATIN)) || ((fa & LATIN) && (fb & CHINESE)) ? 1 : 0;
}

/** Every unit is a Latin letter or digit, Latin-1/Extended letter, "‐", apostrophe, period or hyphen-minus. */
export function isHyphenable(text: string): boolean {
  if (!text) return false;
  for (let i = 0; i < text.length; i++) if (!(flags[text.charCodeAt(i)] & HYPHENABLE)) return false;
  return true;
}

/** A CJK unified ideograph (the basic block or extension A): never joined to punctuation by a word segmenter. */
export const isIdeograph = (c: number) => (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf);

/**
 * True when a word segmenter that follows the Unicode word-boundary rules (or the fallback splitter)
 * certainly puts a boundary before text[i]: at punctuation that is a word of its own, and between such
 * punctuation and an ideograph. Elsewhere (between ideographs, within Latin text) only the segmenter knows.
 */
export function knownBreakBefore(text: string, i: number): boolean {
  if (i <= 0 || i >= text.length) return false;
  const a = text.charCodeAt(i - 1);
  const b = text.charCodeAt(i);
  const fa = flags[a];
  const fb = flags[b];
  if (fb & LONE) return true;
  if (fb & LONE_BY_HAN) return isIdeograph(a);
  return (fa & (LONE | LONE_BY_HAN)) !== 0 && isIdeograph(b);
}

export const isHighSurrogate = (c: number) => c >= 0xd800 && c <= 0xdbff;
export const isLowSurrogate = (c: number) => c >= 0xdc00 && c <= 0xdfff;

/** Units the glyph starting at i spans: 2 for a surrogate pair, else 1. */
export function glyphUnits(text: string, i: number): number {
  return isHighSurrogate(text.charCodeAt(i)) && isLowSurrogate(text.charCodeAt(i + 1)) ? 2 : 1;
}

/** True for the low half of a surrogate pair (it has no glyph of its own). */
export function isPairTail(text: string, i: number): boolean {
  return i > 0 && isLowSurrogate(text.charCodeAt(i)) && isHighSurrogate(text.charCodeAt(i - 1));
}

/** Number of code points (a surrogate pair counts once). */
export function codePointCount(text: string): number {
  let n = text.length;
  for (let i = 1; i < text.length; i++) if (isPairTail(text, i)) n--;
  return n;
}
