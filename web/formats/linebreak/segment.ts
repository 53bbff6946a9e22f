// Word boundaries for line breaking: the platform's "zh" word segmenter, or runs of Latin text,
// runs of whitespace and single other characters (a surrogate pair stays whole). A very long text asks
// the segmenter about the stretch around a break only; the texts of blocks laid out one after another are
// asked about together (`segmentTogether`).
import { platform, type SegmentWords, type WordSegment, type WordSegments } from "../platform";
import { glyphUnits, isPairTail } from "./chars";
import { LIMITS } from "../messages";

const FALLBACK = /\s+|[A-Za-z0-9'’.,!?;:()\-/]+|\S/gu;
const LATIN_RUN = /[A-Za-z0-9'’.,!?;:()\-/]/;
const SPACE = /\s/;

export function fallbackSegments(text: string): WordSegment[] {
  const out: WordSegment[] = [];
  for (const m of text.matchAll(FALLBACK)) out.push({ segment: m[0], index: m.index });
  return out;
}

/** The fallback segment around index i, found by looking at the neighbouring characters only. */
function fallbackContaining(text: string, i: number): WordSegment | undefined {
  if (i < 0 || i >= text.length) return undefined;
  const ch = text[i];
  const run = SPACE.test(ch) ? SPACE : LATIN_RUN.test(ch) ? LATIN_RUN : null;
  if (!run) {
    const start = isPairTail(text, i) ? i - 1 : i;
    return { segment: text.slice(start, start + glyphUnits(text, start)), index: start };
  }
  let a = i;
  let b = i + 1;
  while (a > 0 && run.test(text[a - 1])) a--;
  while (b < text.length && run.test(text[b])) b++;
  return { segment: text.slice(a, b), index: a };
}

/** Characters on each side of an index that a long text's segmenter looks at (doubled while too few). */
const WINDOW = 64;

/**
 * The segment around index i of a long text, found by segmenting a stretch of text around it: a segment
 * that reaches the stretch's edge is looked up again in a stretch twice as wide, so the cost stays
 * bounded by the words near i however long the text is.
 */
function windowedContaining(text: string, seg: (text: string) => WordSegments, i: number): WordSegment | undefined {
  if (i < 0 || i >= text.length) return undefined;
  for (let half = WINDOW; ; half *= 2) {
    let a = Math.max(0, i - half);
    let b = Math.min(text.length, i + half);
    if (isPairTail(text, a)) a--;
    if (b < text.length && isPairTail(text, b)) b++;
    const s = seg(text.slice(a, b)).containing(i - a);
    if (!s) return undefined;
    const touches = (s.index === 0 && a > 0) || (s.index + s.segment.length === b - a && b < text.length);
    if (!touches || (a === 0 && b === text.length)) return { segment: s.segment, index: s.index + a };
  }
}

/** Units of text segmented together at most, and texts at most. */
const TOGETHER_UNITS = 16_384;
const TOGETHER_TEXTS = 64;

/** The texts announced by `segmentTogether`: where each begins in their joined text, and its segments once asked. */
let together: { at: Map<string, number>; texts: readonly string[]; segments: WordSegments | null; by: SegmentWords | null } | null = null;

/**
 * Announces the texts about to be broken into lines (the next blocks of a layout). A segmenter that follows
 * the Unicode word rules is then asked once about all of them joined by line feeds, which those rules
 * always break around, so each text's segments are what it alone would give. Starting a segmentation (a
 * cloned break iterator) costs several lookups' worth, and most blocks need only a few lookups. Returns how many of `texts` were taken (at least one, while any are given).
 */
export function segmentTogether(texts: readonly string[]): number {
  let units = 0;
  let n = 0;
  while (n < texts.length && n < TOGETHER_TEXTS) {
    const t = texts[n];
    if (n > 0 && units + t.length > TOGETHER_UNITS) break;
    units += t.length + 1;
    n++;
  }
  const taken = texts.slice(0, n);
  const at = new Map<string, number>();
  let offset = 0;
  for (const t of taken) {
    // a carriage return at a text's end would join the line feed after it
    if (!at.has(t) && !t.endsWith("\r")) at.set(t, offset);
    offset += t.length + 1;
  }
  together = { at, texts: taken, segments: null, by: null };
  return n;
}

/** The segments of `text` out of the texts segmented together, or null when it is not among them. */
function segmentsTogether(text: string, seg: SegmentWords): WordSegments | null {
  const t = together;
  const at = t?.at.get(text);
  if (!t || at === undefined || seg.unicodeRules !== true) return null;
  let own: WordSegments | null = null;
  return {
    [Symbol.iterator]: () => seg(text)[Symbol.iterator](),
    containing: (i) => {
      if (i < 0 || i >= text.length) return undefined;
      if (!t.segments || t.by !== seg) {
        t.segments = seg(t.texts.join("\n"));
        t.by = seg;
      }
      const s = t.segments.containing(at + i);
      // never past the text's own ends (the rules keep it within them; a segmenter that did not is asked alone)
      if (s && s.index >= at && s.index + s.segment.length <= at + text.length) return { segment: s.segment, index: s.index - at };
      return (own ??= seg(text)).containing(i);
    },
  };
}

/** True when the segmenter in use (Intl's, or the fallback splitter) follows the Unicode word-boundary rules. */
export function breaksAreKnown(): boolean {
  const seg = platform().segmentWords;
  return !seg || seg.unicodeRules === true;
}

/** The segments of a text through the platform's segmenter, or the fallback splitter. */
export function wordSegments(text: string): WordSegments {
  const seg = platform().segmentWords;
  if (seg && text.length > LIMITS.longBlock)
    return {
      [Symbol.iterator]: () => seg(text)[Symbol.iterator](),
      containing: (i) => windowedContaining(text, seg, i),
    };
  if (seg) return segmentsTogether(text, seg) ?? seg(text);
  return {
    [Symbol.iterator]: () => fallbackSegments(text)[Symbol.iterator](),
    containing: (i) => fallbackContaining(text, i),
  };
}

export function segmentWords(text: string): WordSegment[] {
  const out: WordSegment[] = [];
  for (const s of wordSegments(text)) if (s.segment) out.push({ segment: s.segment, index: s.index });
  return out;
}
