// Word boundaries for line breaking: the platform's "zh" word segmenter, or runs of Latin text,
// runs of whitespace and single other characters (a surrogate pair stays whole). A very long text asks
// the segmenter about the stretch around a break only. The short texts of a layout are segmented a group
// at a time, joined by line feeds (words always break at a line feed, so every text keeps its own
// segments): one segmenter run per group instead of one per paragraph.
import { platform, type WordSegment, type WordSegments } from "../platform";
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

/** Texts segmented together in one run, and where each begins in it; the latest group only. */
let group: { segments: WordSegments; at: Map<string, number>; seg: (text: string) => WordSegments } | null = null;

/** Texts of a group at most, and its length at most (UTF-16 units). */
const GROUP_TEXTS = 64;
const GROUP_CHARS = 16_384;

/**
 * Segments `text` together with the texts that follow it in the book (a group run) unless a group run
 * already holds it; their lookups through `wordSegments` then share that run.
 */
export function segmentWithFollowing(text: string, following: () => Iterable<string>): void {
  const seg = platform().segmentWords;
  if (!seg || !text || text.length > LIMITS.longBlock) return;
  if (group && group.seg === seg && group.at.has(text)) return;
  const at = new Map<string, number>([[text, 0]]);
  const parts = [text];
  let length = text.length + 1;
  for (const t of following()) {
    if (parts.length >= GROUP_TEXTS || length + t.length > GROUP_CHARS) break;
    if (!t || at.has(t)) continue;
    at.set(t, length);
    parts.push(t);
    length += t.length + 1;
  }
  group = { segments: seg(parts.join("\n")), at, seg };
}

/** The segments of a text from the group run that holds it, or null. */
function fromGroup(text: string, seg: (text: string) => WordSegments): WordSegments | null {
  const g = group;
  const at = g && g.seg === seg ? g.at.get(text) : undefined;
  if (!g || at === undefined) return null;
  let own: WordSegments | null = null;
  return {
    [Symbol.iterator]: () => seg(text)[Symbol.iterator](),
    containing: (i) => {
      if (i < 0 || i >= text.length) return undefined;
      const s = g.segments.containing(at + i);
      // a segment reaching past the text (never seen: a line feed always breaks) is looked up on its own
      if (!s || s.index < at || s.index + s.segment.length > at + text.length) return (own ??= seg(text)).containing(i);
      return { segment: s.segment, index: s.index - at };
    },
  };
}

/** The segments of a text through the platform's segmenter, or the fallback splitter. */
export function wordSegments(text: string): WordSegments {
  const seg = platform().segmentWords;
  const grouped = seg && text.length <= LIMITS.longBlock ? fromGroup(text, seg) : null;
  if (grouped) return grouped;
  if (seg && text.length > LIMITS.longBlock)
    return {
      [Symbol.iterator]: () => seg(text)[Symbol.iterator](),
      containing: (i) => windowedContaining(text, seg, i),
    };
  if (seg) return seg(text);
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
