// Concepts (recurring terms, with the definition the text gives) and the relations between concepts that
// share a sentence.
import { DEFINITION_PATTERNS, RELATION_CUES } from "./patterns";
import { EXTRACT_STOP_WORDS, fold, standAloneIn, termCounts, trimTerm, usableSegmenter } from "./terms";
import type { ConceptEntry, ConceptRelation } from "./types";

/** A chapter with its sentences, as the extraction walks it. */
export interface ChapterSentences {
  title: string;
  blockIdx: number;
  text: string;
  sentences: string[];
  /** The sentences in lower case, where terms are looked for. */
  folded: string[];
}

const DEFINED_SCORE = 3;
const COUNTED_MIN = 6;
const SAMPLE_CHARS = 120;
const DEFINITION_CHARS = 100;
const EVIDENCE_CHARS = 100;
const MAX_CHAPTERS = 5;

function candidates(chapters: ChapterSentences[], wholeText: string, limit: number): string[] {
  const scores = new Map<string, { score: number; defined: boolean }>();
  for (const ch of chapters)
    for (const s of ch.sentences)
      for (const p of DEFINITION_PATTERNS) {
        const term = trimTerm(p.exec(s)?.[1] ?? "");
        if (term.length < 2 || term.length > 14) continue;
        const c = scores.get(term) ?? { score: 0, defined: true };
        c.score += DEFINED_SCORE;
        c.defined = true;
        scores.set(term, c);
      }
  const segmented = usableSegmenter() !== null;
  const alone = standAloneIn(wholeText);
  for (const [term, count] of termCounts(wholeText).slice(0, 200)) {
    if (count < COUNTED_MIN || scores.get(term)?.defined) continue;
    const fits = segmented ? term.length >= 2 && term.length <= 6 : term.length >= 3 && term.length <= 5 && alone(term);
    if (fits) scores.set(term, { score: count, defined: false });
  }
  return [...scores.entries()]
    .sort((a, b) => b[1].score - a[1].score)
    .slice(0, 3 * limit)
    .map(([t]) => t);
}

/** The text after the term (lower-cased as `key`) in a sentence that defines it, or empty. */
function definitionIn(sentence: string, folded: string, key: string): string {
  for (const p of DEFINITION_PATTERNS) {
    const m = p.exec(sentence);
    if (!m || !fold(m[0]).includes(key)) continue;
    // lower-casing keeps the length of nearly every text; where it does not, the lower-cased text is cut
    const from = folded.length === sentence.length ? sentence : folded;
    const after = from
      .slice(folded.indexOf(key) + key.length)
      .replace(/^[\s,，:：是的]+/, "")
      .slice(0, DEFINITION_CHARS);
    return after.length >= 4 ? after : "";
  }
  return "";
}

function conceptOf(term: string, chapters: ChapterSentences[]): ConceptEntry {
  const c: ConceptEntry = { term, definition: "", mentions: 0, firstChapter: "", firstBlockIdx: 0, chapters: [], sample: "", confidence: 0 };
  const key = fold(term);
  for (const ch of chapters) {
    let here = false;
    ch.sentences.forEach((s, i) => {
      if (!ch.folded[i].includes(key)) return;
      if (c.mentions++ === 0) {
        c.sample = s.slice(0, SAMPLE_CHARS);
        c.firstChapter = ch.title;
        c.firstBlockIdx = ch.blockIdx;
      }
      if (!c.definition) c.definition = definitionIn(s, ch.folded[i], key);
      here = true;
    });
    if (here && c.chapters.length < MAX_CHAPTERS && !c.chapters.includes(ch.title)) c.chapters.push(ch.title);
  }
  c.confidence = Math.min(1, 0.35 + (Math.min(c.mentions, 12) / 12) * 0.4 + (c.definition ? 0.25 : 0));
  return c;
}

/** A term is dropped when a longer kept term begins with it, or, under 4 characters, contains it. */
function withoutPieces(entries: ConceptEntry[]): ConceptEntry[] {
  return entries.filter(({ term }) =>
    entries.every((o) => o.term.length <= term.length || (!o.term.startsWith(term) && (term.length >= 4 || !o.term.includes(term)))),
  );
}

export function extractConcepts(chapters: ChapterSentences[], wholeText: string, limit: number): ConceptEntry[] {
  const seen = new Set<string>();
  const kept: ConceptEntry[] = [];
  for (const raw of candidates(chapters, wholeText, limit)) {
    const term = trimTerm(raw);
    if (term.length < 2 || EXTRACT_STOP_WORDS.has(term) || seen.has(fold(term))) continue;
    seen.add(fold(term));
    const c = conceptOf(term, chapters);
    if (c.mentions >= 2) kept.push(c);
  }
  return withoutPieces(kept)
    .sort((a, b) => Number(!!b.definition) - Number(!!a.definition) || b.confidence - a.confidence || b.mentions - a.mentions)
    .slice(0, limit);
}

export function extractRelations(chapters: ChapterSentences[], terms: string[], limit: number): ConceptRelation[] {
  const out: ConceptRelation[] = [];
  if (terms.length < 2) return out;
  const held = new Set<string>();
  const keys = terms.map(fold);
  for (const ch of chapters)
    for (const [i, s] of ch.sentences.entries()) {
      if (out.length >= 2 * limit) break;
      const inside = terms.filter((_, k) => ch.folded[i].includes(keys[k]));
      if (inside.length < 2) continue;
      const [from, to] = inside;
      for (const { kind, pattern } of RELATION_CUES) {
        if (out.length >= 2 * limit) break;
        const key = `${from}\u0000${to}\u0000${kind}`;
        if (held.has(key) || !pattern.test(s)) continue;
        held.add(key);
        out.push({ from, to, kind, evidence: s.slice(0, EVIDENCE_CHARS), chapter: ch.title, confidence: 0.5 });
      }
    }
  return out.slice(0, limit);
}
