// The local note under a digest card's quote: the most insightful sentence of the copy's own body, or,
// failing that, a line of the book's concepts or reader scenes that speaks to the quote.
import type { AssetConcept, AssetScene } from "../assets/types";
import { pairOverlap, pairSet } from "../books/bigrams";
import { quoteKey } from "../platforms/poolMatch";

export interface NoteSentenceInput {
  quote: string;
  body: string;
  concepts?: readonly Pick<AssetConcept, "term" | "plain">[];
  scenes?: readonly Pick<AssetScene, "text">[];
  /** 92 when not given. */
  max?: number;
}

const EDGE_MARKS = /^[\s「」『』"'“”‘’]+|[\s「」『』"'“”‘’]+$/g;
const INSIGHT = ["说白了", "我们总以为", "我们以为", "我们总觉得", "其实", "真正", "从来不是", "从来没", "本质上是", "本质上", "说到底", "归根结底", "并不是", "并不意味着", "换句话说", "翻译成人话", "所谓", "说穿了", "才明白", "原来"];
const TEMPLATE = ["直到在书里", "书里看到", "戳破我", "你是不是也", "评论区", "如果你也是", "普通人到底", "👉", "点赞", "关注", "私信", "收藏起来"];
const ADDRESS = /我们|我|你/;
const ENDED = /[。！？!?]$/;
const TRAILING_PAUSE = /[,，、;；:：]$/;

const hasInsight = (s: string) => INSIGHT.some((m) => s.includes(m));
const hasTemplate = (s: string) => TEMPLATE.some((m) => s.includes(m));

export function sentencesOf(text: string): string[] {
  return text
    .split(/[\n。！？!?]/)
    .map((s) => s.trim())
    .filter(Boolean);
}

const pairsOf = (text: string) => pairSet(Array.from(quoteKey(text)));

/** The distinct adjacent character pairs of `b` that also occur in `a`, quote marks and spaces ignored. */
export function plainOverlap(a: string, b: string): number {
  return pairOverlap(pairsOf(a), pairsOf(b));
}

/** Whether the sentence holds the quote: all of a short quote, or any ten-character window of a long one. */
export function containsQuote(sentence: string, quote: string): boolean {
  const s = quoteKey(sentence);
  const q = Array.from(quoteKey(quote));
  if (!q.length) return false;
  if (q.length < 10) return s.includes(q.join(""));
  for (let i = 0; i + 10 <= q.length; i++) if (s.includes(q.slice(i, i + 10).join(""))) return true;
  return false;
}

interface Candidate {
  text: string;
  score: number;
}

/** The highest score; the earliest wins a tie. */
function best(list: Candidate[]): Candidate | undefined {
  return list.reduce<Candidate | undefined>((top, c) => (!top || c.score > top.score ? c : top), undefined);
}

export function pickNoteSentence({ quote, body, concepts = [], scenes = [], max = 92 }: NoteSentenceInput): string {
  const fits = (s: string) => s.length >= 12 && s.length <= max;
  const usable = (s: string) => !containsQuote(s, quote) && !hasTemplate(s);
  const firstFitting = (text: string) => sentencesOf(text).find(fits);
  const found: Candidate[] = [];

  for (const raw of sentencesOf(body)) {
    const text = raw.replace(EDGE_MARKS, "");
    if (!fits(text) || !usable(text)) continue;
    let score = 0;
    if (hasInsight(text)) score += 3;
    if (ADDRESS.test(text)) score += 1;
    if (plainOverlap(text, quote) >= 2) score += 2;
    if (text.length >= 24) score += 1;
    if (score >= 3) found.push({ text, score });
  }

  if (!found.length && concepts.length) {
    const ranked = [...concepts].sort((a, b) => plainOverlap(b.plain, quote) + plainOverlap(b.term, quote) - (plainOverlap(a.plain, quote) + plainOverlap(a.term, quote)));
    for (const c of ranked.slice(0, 4)) {
      const text = firstFitting(c.plain);
      if (!text || !usable(text)) continue;
      const overlap = plainOverlap(text, quote);
      if (overlap >= 2) found.push({ text, score: 1 + overlap + (hasInsight(text) ? 2 : 0) });
    }
  }

  if (!found.length && scenes.length) {
    const ranked = [...scenes].sort((a, b) => plainOverlap(b.text, quote) - plainOverlap(a.text, quote));
    for (const scene of ranked.slice(0, 3)) {
      const text = firstFitting(scene.text);
      if (!text || !usable(text)) continue;
      const overlap = plainOverlap(text, quote);
      if (overlap >= 2) {
        found.push({ text, score: overlap });
        break;
      }
    }
  }

  const top = best(found);
  if (!top) return "";
  let note = top.text;
  if (note.length < 28) {
    const next = best(found.slice(found.indexOf(top) + 1));
    if (next && note.length + 1 + next.text.length <= max) note = `${note}。${next.text}`;
  }
  if (!ENDED.test(note)) note = `${note.replace(TRAILING_PAUSE, "")}。`;
  return note;
}
