// The local offline engine: summaries, quote cards and the grouping of marks by theme with nothing but
// frequency counting over sentences and short character runs (no model, no network).
import type { AiEngine } from "../engines/types";

// prettier-ignore
export const LOCAL_STOP_WORDS: ReadonlySet<string> = new Set([
  "的", "了", "和", "是", "在", "我", "有", "也", "就", "不", "与", "及", "或", "等", "你", "他", "她", "它",
  "我们", "他们", "自己", "这个", "那个", "一个", "没有", "可以", "因为", "所以", "但是", "如果", "这种", "一种", "这样", "那样",
  "the", "a", "an", "and", "or", "of", "to", "in", "on", "is", "are", "was", "were", "be", "that", "this", "it",
  "for", "with", "as", "at", "by", "we", "they", "you", "not",
]);

export interface QuoteCard {
  bookTitle: string;
  quote: string;
  note: string;
  tags: string[];
}

export interface MarkGroup {
  topic: string;
  items: string[];
  ids: string[];
}

export const LOCAL_AI_ENGINE: AiEngine = { name: "本地离线", local: true, summarize: (text) => Promise.resolve(localSummary(text)) };

export function splitSentences(text: string): string[] {
  const flat = text.replace(/\s+/g, " ");
  const parts = flat
    .split(/[。！？!?；;]+/)
    .map((s) => s.trim())
    .filter(Boolean);
  if (parts.length) return parts;
  const whole = flat.trim();
  return whole ? [whole] : [];
}

/** Up to `k` keywords, most frequent first; English words (three or more characters) and three-character Han pieces. */
export function topKeywords(text: string, k = 8): string[] {
  const counts = new Map<string, number>();
  const count = (w: string) => {
    if (!LOCAL_STOP_WORDS.has(w)) counts.set(w, (counts.get(w) ?? 0) + 1);
  };
  for (const w of text.toLowerCase().match(/[a-z][a-z0-9'-]{2,}/g) ?? []) count(w);
  for (const run of text.match(/[\u4e00-\u9fff]+/g) ?? []) for (let i = 0; i < run.length; i += 3) count(run.slice(i, i + 3));
  // a stable sort keeps the order of first appearance among equal counts
  return [...counts.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, k)
    .map(([w]) => w);
}

export function localSummary(text: string, n = 3): string {
  const sentences = splitSentences(text);
  if (sentences.length <= n) return sentences.join("。");
  const top = new Set(topKeywords(text, 12));
  const scored = sentences.map((s, i) => ({
    s,
    i,
    score: topKeywords(s, 12).filter((w) => top.has(w)).length + (i < 0.3 * sentences.length ? 0.5 : 0),
  }));
  const best = [...scored].sort((a, b) => b.score - a.score).slice(0, n);
  best.sort((a, b) => a.i - b.i);
  return `${best.map((x) => x.s).join("。")}。\n\n关键词：${topKeywords(text, 5).join("、")}`;
}

export function makeQuoteCard(bookTitle: string, quote: string, note: string): QuoteCard {
  const q = quote.trim();
  const n = note.trim();
  return { bookTitle, quote: q, note: n, tags: topKeywords(`${q} ${n}`, 4) };
}

export function groupMarksByKeyword(marks: { id: string; text: string }[]): MarkGroup[] {
  const taken = new Set<string>();
  const groups = new Map<string, MarkGroup>();
  for (const m of marks) {
    const words = topKeywords(m.text, 5);
    const topic = words.find((w) => !taken.has(w)) ?? words[0] ?? "其他";
    if (words.length && !words.some((w) => taken.has(w))) taken.add(topic);
    let g = groups.get(topic);
    if (!g) groups.set(topic, (g = { topic, items: [], ids: [] }));
    g.items.push(m.text);
    g.ids.push(m.id);
  }
  return [...groups.values()];
}
