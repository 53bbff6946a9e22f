// Ask-the-book retrieval: the book cut into sentence-aligned segments of at most 420 characters,
// a BM25 index over Latin words and CJK bigrams, and the extractive answer built from the best passages.
import type { ChapterText } from "../../../formats";

export const QA_LIMITS = {
  segmentChars: 420,
  k1: 1.2,
  b: 0.75,
  passages: 4,
  answerPassages: 3,
  weakScore: 1.2,
  snippetChars: 220,
} as const;

export const QA_REASONS = {
  noTerms: "书里没有出现与问题相关的词。",
  noSentence: "没有可用的原句。",
  weak: "匹配度较低：可能只是词面相近，请点开引用自行核对。",
} as const;

export interface TextSegment {
  id: string;
  text: string;
  chapter: string;
  blockIdx: number;
}

export interface BookIndex {
  segments: TextSegment[];
  tfs: Map<string, number>[];
  df: Map<string, number>;
  lens: number[];
  avgLen: number;
}

export interface Citation {
  chapter: string;
  blockIdx: number;
  snippet: string;
  score: number;
}

export interface QaAnswer {
  question: string;
  mode: "local-extractive" | "external-model";
  text: string;
  citations: Citation[];
  matchedTerms: string[];
  contexts: string[];
  insufficient: boolean;
  reason?: string;
}

export interface SegmentHit {
  segment: TextSegment;
  score: number;
}

const isCjk = (c: number) => (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf);

export function tokenizeForSearch(text: string): string[] {
  const lower = text.toLowerCase();
  const out: string[] = lower.match(/[a-z][a-z0-9'-]+/g) ?? [];
  // CJK runs: a lone character is a token, a longer run gives its overlapping bigrams
  for (let i = 0; i < lower.length; ) {
    if (!isCjk(lower.charCodeAt(i))) {
      i++;
      continue;
    }
    let end = i + 1;
    while (end < lower.length && isCjk(lower.charCodeAt(end))) end++;
    if (end - i === 1) out.push(lower[i]);
    else for (let k = i; k + 1 < end; k++) out.push(lower.slice(k, k + 2));
    i = end;
  }
  return out;
}

/** Pieces ending after each delimiter (kept); `lineFeed` also cuts at line ends. */
function sentencesOf(text: string, lineFeed: boolean): { text: string; at: number }[] {
  const re = lineFeed ? /[^。！？!?；;\n]*(?:[。！？!?；;\n]|$)/g : /[^。！？!?；;]*(?:[。！？!?；;]|$)/g;
  const out: { text: string; at: number }[] = [];
  for (const m of text.matchAll(re)) if (m[0].trim()) out.push({ text: m[0], at: m.index });
  return out;
}

/**
 * The block a segment starts in, estimated from the chapter's first block and the blank lines before the
 * segment: a book's full text joins its blocks with one blank line.
 */
function blockCounter(chapter: ChapterText): (offset: number) => number {
  const breaks = [...chapter.text.matchAll(/\n\n/g)].map((m) => m.index);
  let seen = 0;
  return (offset) => {
    while (seen < breaks.length && breaks[seen] < offset) seen++;
    return chapter.blockIdx + seen;
  };
}

export function buildBookIndex(chapters: readonly ChapterText[]): BookIndex {
  const segments: TextSegment[] = [];
  for (const chapter of chapters) {
    const blockAt = blockCounter(chapter);
    let cur = "";
    let start = 0;
    const close = () => {
      const text = cur.trim();
      if (text) {
        const lead = cur.length - cur.trimStart().length;
        segments.push({ id: "s" + segments.length, text, chapter: chapter.title, blockIdx: blockAt(start + lead) });
      }
      cur = "";
    };
    for (const s of sentencesOf(chapter.text, true)) {
      if (cur && cur.length + s.text.length > QA_LIMITS.segmentChars) close();
      if (!cur) start = s.at;
      cur += s.text;
    }
    close();
  }
  const tfs: Map<string, number>[] = [];
  const df = new Map<string, number>();
  const lens: number[] = [];
  for (const seg of segments) {
    const tokens = tokenizeForSearch(seg.text);
    const tf = new Map<string, number>();
    for (const t of tokens) tf.set(t, (tf.get(t) ?? 0) + 1);
    for (const t of tf.keys()) df.set(t, (df.get(t) ?? 0) + 1);
    tfs.push(tf);
    lens.push(tokens.length);
  }
  const avgLen = lens.length ? lens.reduce((a, b) => a + b, 0) / lens.length : 0;
  return { segments, tfs, df, lens, avgLen };
}

/** BM25 over the distinct question terms; every question token, repeats included, raises the multiplier. */
function scoreSegment(index: BookIndex, i: number, terms: readonly string[], tokenCount: number): number {
  const { k1, b } = QA_LIMITS;
  const n = index.segments.length;
  const len = index.lens[i] || 1;
  const avg = index.avgLen || 1;
  let sum = 0;
  for (const t of terms) {
    const f = index.tfs[i].get(t) ?? 0;
    if (f <= 0) continue;
    const df = index.df.get(t) ?? 0;
    const idf = Math.log(1 + (n - df + 0.5) / (df + 0.5));
    sum += (idf * f * (k1 + 1)) / (f + k1 * (1 - b + (b * len) / avg));
  }
  return sum * (1 + 0.15 * (tokenCount - 1));
}

export function searchSegments(index: BookIndex, question: string, n = 5): SegmentHit[] {
  const tokens = tokenizeForSearch(question);
  if (!tokens.length) return [];
  const terms = [...new Set(tokens)];
  const hits: SegmentHit[] = [];
  index.segments.forEach((segment, i) => {
    const score = scoreSegment(index, i, terms, tokens.length);
    if (score > 0) hits.push({ segment, score });
  });
  return hits.sort((a, b) => b.score - a.score).slice(0, n);
}

/** The passage's sentence holding the most question tokens (the first on ties or when none holds any). */
export function bestSentence(passage: string, questionTokens: readonly string[]): string {
  const sentences = sentencesOf(passage, false)
    .map((s) => s.text.trim())
    .filter(Boolean);
  if (sentences.length <= 1) return passage.trim();
  let best = sentences[0];
  let bestCount = 0;
  for (const s of sentences) {
    const own = new Set(tokenizeForSearch(s));
    const count = questionTokens.filter((t) => own.has(t)).length;
    if (count > bestCount) {
      best = s;
      bestCount = count;
    }
  }
  return best;
}

export function citationOf(hit: SegmentHit): Citation {
  const { text, chapter, blockIdx } = hit.segment;
  const snippet = text.length > QA_LIMITS.snippetChars ? text.slice(0, QA_LIMITS.snippetChars) + "…" : text;
  return { chapter, blockIdx, snippet, score: Math.round(hit.score * 1000) / 1000 };
}

/** The local answer for hits already retrieved for `question`. */
export function localAnswerOf(index: BookIndex, question: string, hits: readonly SegmentHit[]): QaAnswer {
  const tokens = tokenizeForSearch(question);
  const base: QaAnswer = {
    question,
    mode: "local-extractive",
    text: "",
    citations: hits.map(citationOf),
    matchedTerms: [...new Set(tokens)].filter((t) => (index.df.get(t) ?? 0) > 0),
    contexts: hits.map((h) => h.segment.text),
    insufficient: false,
  };
  if (!hits.length) return { ...base, insufficient: true, reason: QA_REASONS.noTerms };
  const text = hits
    .slice(0, QA_LIMITS.answerPassages)
    .map((h) => bestSentence(h.segment.text, tokens))
    .filter(Boolean)
    .join(" ");
  if (!text) return { ...base, insufficient: true, reason: QA_REASONS.noSentence };
  return hits[0].score < QA_LIMITS.weakScore ? { ...base, text, reason: QA_REASONS.weak } : { ...base, text };
}

export function answerLocally(index: BookIndex, question: string, k: number = QA_LIMITS.passages): QaAnswer {
  return localAnswerOf(index, question, searchSegments(index, question, k));
}
