// Word boundaries for line breaking: the platform's "zh" word segmenter, or runs of Latin text,
// runs of whitespace and single other characters (a surrogate pair stays whole).
import { platform, type WordSegment } from "../platform";

const FALLBACK = /\s+|[A-Za-z0-9'’.,!?;:()\-/]+|\S/gu;

export function fallbackSegments(text: string): WordSegment[] {
  const out: WordSegment[] = [];
  for (const m of text.matchAll(FALLBACK)) out.push({ segment: m[0], index: m.index });
  return out;
}

export function segmentWords(text: string): WordSegment[] {
  const seg = platform().segmentWords;
  if (!seg) return fallbackSegments(text);
  const out: WordSegment[] = [];
  for (const s of seg(text)) if (s.segment) out.push({ segment: s.segment, index: s.index });
  return out;
}
