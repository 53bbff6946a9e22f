// A model-free reading of a book's structure from its full text: concepts, relations, stressed phrases and
// the chapter outline.
import type { BookFullText } from "../../formats";
import { extractConcepts, extractRelations, type ChapterSentences } from "./concepts";
import { EXTRACT_STOP_WORDS, fold, hanRuns, sentencesOf, standAloneIn, termCounts, usableSegmenter, type TermCount } from "./terms";
import type { BookStructure, ChapterOutline, EmphasisPhrase, StructureOptions } from "./types";

interface Chapter extends ChapterSentences {
  level: number;
  counts: TermCount[];
}

const GIST_CHARS = 80;

function emphasesOf(chapters: Chapter[], limit: number): EmphasisPhrase[] {
  const titleRuns = new Map<string, number>();
  for (const ch of chapters)
    for (const run of new Set(hanRuns(ch.title))) if (run.length >= 2 && run.length <= 6) titleRuns.set(run, (titleRuns.get(run) ?? 0) + 1);
  const segmented = usableSegmenter() !== null;
  const totals = new Map<string, { count: number; chapters: string[]; inChapters: number }>();
  for (const ch of chapters) {
    const alone = standAloneIn(ch.text);
    for (const [term, count] of ch.counts.slice(0, segmented ? 120 : 40)) {
      if (term.length > 5 || EXTRACT_STOP_WORDS.has(term) || (!segmented && !alone(term))) continue;
      const t = totals.get(term) ?? { count: 0, chapters: [], inChapters: 0 };
      t.count += count;
      t.inChapters++;
      if (t.chapters.length < 5 && !t.chapters.includes(ch.title)) t.chapters.push(ch.title);
      totals.set(term, t);
    }
  }
  const kept: EmphasisPhrase[] = [];
  for (const [phrase, t] of totals) {
    const asHeading = (titleRuns.get(phrase) ?? 0) >= 2;
    if (t.inChapters >= 2 || (asHeading && t.count >= 3)) kept.push({ phrase, count: t.count, chapters: t.chapters, asHeading });
  }
  kept.sort((a, b) => Number(b.asHeading) - Number(a.asHeading) || b.count - a.count);
  return kept
    .filter(({ phrase }) => phrase.length >= 5 || !kept.some((o) => o.phrase.length > phrase.length && o.phrase.includes(phrase)))
    .slice(0, limit);
}

function outlineOf(ch: Chapter, conceptTerms: string[]): ChapterOutline {
  const first = ch.sentences[0] ?? "";
  const folded = fold(ch.text);
  return {
    title: ch.title,
    level: ch.level,
    blockIdx: ch.blockIdx,
    topics: ch.counts
      .slice(0, 30)
      .filter(([t]) => !EXTRACT_STOP_WORDS.has(t))
      .slice(0, 3)
      .map(([t]) => t),
    keyConcepts: conceptTerms.filter((t) => folded.includes(fold(t))).slice(0, 6),
    chars: ch.text.length,
    gist: first.length > GIST_CHARS ? `${first.slice(0, GIST_CHARS)}…` : first,
  };
}

export function analyzeBookStructure(full: BookFullText, options: StructureOptions = {}): BookStructure {
  const { conceptLimit = 20, relationLimit = 40, emphasisLimit = 15 } = options;
  const source = full.chapters.length ? full.chapters : [{ title: "全文", level: 1, blockIdx: 0, text: full.text }];
  const chapters: Chapter[] = source.map((c) => {
    const sentences = sentencesOf(c.text);
    return { title: c.title, level: c.level, blockIdx: c.blockIdx, text: c.text, sentences, folded: sentences.map(fold), counts: termCounts(c.text) };
  });
  const concepts = extractConcepts(chapters, full.text, conceptLimit);
  const terms = concepts.map((c) => c.term);
  const relations = extractRelations(chapters, terms, relationLimit);
  return {
    title: options.title || "未命名",
    outline: chapters.map((ch) => outlineOf(ch, terms)),
    concepts,
    relations,
    emphases: emphasesOf(chapters, emphasisLimit),
    stats: { chapters: chapters.length, chars: full.text.length, concepts: concepts.length, relations: relations.length, truncated: full.truncated },
    engine: "local-heuristic",
    generatedAt: Date.now(),
  };
}
