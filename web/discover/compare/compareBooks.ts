// Relating two or more books by plain text matching: concepts several books name and how alike their
// definitions read, the books' own sentences side by side, places where one book names another's title or
// author, and the gaps (concepts nobody defines, concepts one book alone covers, stressed phrases that never
// became concepts). No language model is involved.
import type { BookStructure } from "../../ai";

export interface CrossBookItem {
  bookId: string;
  title: string;
  author: string;
  km: BookStructure;
  text: string;
}

export type Agreement = "same" | "partial" | "differ" | "not-defined" | "single-source";

export interface ConceptSource {
  bookId: string;
  title: string;
  author: string;
  definition: string;
  mentions: number;
  chapter: string;
  sample: string;
  confidence: number;
}

export interface CrossConcept {
  term: string;
  books: ConceptSource[];
  agreement: Agreement;
  similarity: number;
  summary: string;
}

export interface ComparisonRow {
  author: string;
  book: string;
  statement: string;
  source: "definition" | "sample";
}

export interface Comparison {
  term: string;
  rows: ComparisonRow[];
  divergent: boolean;
}

export interface Citation {
  fromBookId: string;
  fromTitle: string;
  toBookId: string;
  toTitle: string;
  kind: "title" | "author";
  evidence: string;
}

export type GapKind = "no-definition" | "single-source" | "concept-only";

export interface KnowledgeGap {
  topic: string;
  kind: GapKind;
  books: string[];
  reason: string;
  searchKeywords: string[];
}

export interface CrossBookResult {
  books: { bookId: string; title: string; author: string; concepts: number; chars: number }[];
  concepts: CrossConcept[];
  comparisons: Comparison[];
  citations: Citation[];
  gaps: KnowledgeGap[];
  stats: { sharedConcepts: number; totalConcepts: number; pairCitations: number };
  notes: string[];
}

export const UNKNOWN_AUTHOR = "佚名";
export const SAME_AT = 0.55;
export const PARTIAL_AT = 0.28;
const EVIDENCE_SIDE = 40;
const SINGLE_SOURCE_MENTIONS = 3;
const MAX_GAPS = 40;

export const AGREEMENT_TEXT: Record<Agreement, string> = {
  same: "说法基本一致",
  partial: "说法部分重叠",
  differ: "说法明显不同",
  "not-defined": "至少一本书没有给出定义",
  "single-source": "只有一本书讲到",
};

export const CROSS_BOOK_NOTES = [
  "跨书关联基于**字面匹配**（概念同名、书名/作者名出现），不是语义理解：\n  同一个意思用不同词说（如「权衡取舍」与「trade-off」）不会被合并。",
  "「观点对比」列的是各书的**原句**，不做立场推断，也不判断谁对。",
  '「知识缺口」只提示"你的书里没覆盖"，**不推荐具体书名** —— 书单需要你自己判断。',
];
export const NO_TEXT_NOTE = "未提供全书文本，已跳过「引用关系」识别";

const round4 = (n: number) => Math.round(n * 10_000) / 10_000;
const IGNORED = /[\s，。；：、（）()「」"'“”‘’！？,.;:!?]/g;

function bigrams(text: string): Set<string> {
  const t = text.replace(IGNORED, "");
  const chars = Array.from(t);
  if (chars.length === 1) return new Set(chars);
  const set = new Set<string>();
  for (let i = 0; i + 1 < chars.length; i++) set.add(chars[i] + chars[i + 1]);
  return set;
}

/** Intersection over union of the two texts' distinct character pairs, punctuation and spaces left out. */
export function bigramJaccard(a: string, b: string): number {
  const x = bigrams(a);
  const y = bigrams(b);
  if (!x.size || !y.size) return 0;
  let shared = 0;
  for (const g of x) if (y.has(g)) shared++;
  return round4(shared / (x.size + y.size - shared));
}

const authorOf = (item: Pick<CrossBookItem, "author">) => item.author?.trim() || UNKNOWN_AUTHOR;

function judge(entries: ConceptSource[]): { agreement: Agreement; similarity: number } {
  if (entries.length === 1) return { agreement: "single-source", similarity: 0 };
  const defined = entries.filter((e) => e.definition);
  if (defined.length < 2) return { agreement: "not-defined", similarity: 0 };
  const similarity = bigramJaccard(defined[0].definition, defined[1].definition);
  return { agreement: similarity >= SAME_AT ? "same" : similarity >= PARTIAL_AT ? "partial" : "differ", similarity };
}

function summaryOf(c: Omit<CrossConcept, "summary">): string {
  if (c.books.length === 1) return "只在《" + c.books[0].title + "》里出现 " + c.books[0].mentions + " 次";
  const alike = c.similarity ? "，字面相似度 " + Math.round(c.similarity * 100) + "%" : "";
  return c.books.length + " 本书都讲到（" + AGREEMENT_TEXT[c.agreement] + alike + "）";
}

function conceptsOf(items: readonly CrossBookItem[]): CrossConcept[] {
  const byTerm = new Map<string, ConceptSource[]>();
  for (const item of items)
    for (const c of item.km.concepts) {
      const list = byTerm.get(c.term) ?? [];
      if (list.some((e) => e.bookId === item.bookId)) continue;
      list.push({
        bookId: item.bookId,
        title: item.title,
        author: authorOf(item),
        definition: c.definition || "",
        mentions: c.mentions,
        chapter: c.firstChapter,
        sample: c.sample,
        confidence: c.confidence,
      });
      byTerm.set(c.term, list);
    }
  const mentions = (c: CrossConcept) => c.books.reduce((n, e) => n + e.mentions, 0);
  return [...byTerm]
    .map(([term, list]) => {
      const books = [...list].sort((a, b) => b.mentions - a.mentions);
      const judged = { term, books, ...judge(books) };
      return { ...judged, summary: summaryOf(judged) };
    })
    .sort((a, b) => b.books.length - a.books.length || mentions(b) - mentions(a));
}

function comparisonsOf(concepts: readonly CrossConcept[]): Comparison[] {
  const out: Comparison[] = [];
  for (const c of concepts) {
    if (c.books.length < 2) continue;
    const rows: ComparisonRow[] = [];
    for (const e of c.books) {
      if (e.definition) rows.push({ author: e.author, book: e.title, statement: e.definition, source: "definition" });
      else if (e.sample) rows.push({ author: e.author, book: e.title, statement: e.sample, source: "sample" });
    }
    if (rows.length >= 2) out.push({ term: c.term, rows, divergent: c.agreement === "differ" || c.agreement === "partial" });
  }
  return [...out.filter((c) => c.divergent), ...out.filter((c) => !c.divergent)];
}

/** The text around a match, 40 characters each side, spaces collapsed, "…" where it was cut. */
function evidenceAt(text: string, at: number, length: number): string {
  const from = Math.max(0, at - EVIDENCE_SIDE);
  const to = Math.min(text.length, at + length + EVIDENCE_SIDE);
  return (from > 0 ? "…" : "") + text.slice(from, to).replace(/\s+/g, " ") + (to < text.length ? "…" : "");
}

function citationsOf(items: readonly CrossBookItem[]): Citation[] {
  const out: Citation[] = [];
  for (const from of items) {
    if (!from.text) continue;
    for (const to of items) {
      if (to === from || !to.title) continue;
      const head = { fromBookId: from.bookId, fromTitle: from.title, toBookId: to.bookId, toTitle: to.title };
      const titleAt = from.text.indexOf(to.title);
      if (titleAt >= 0) {
        out.push({ ...head, kind: "title", evidence: evidenceAt(from.text, titleAt, to.title.length) });
        continue;
      }
      const author = (to.author ?? "").trim();
      const authorAt = author.length >= 2 && author.length <= 12 ? from.text.indexOf(author) : -1;
      if (authorAt >= 0) out.push({ ...head, kind: "author", evidence: evidenceAt(from.text, authorAt, author.length) });
    }
  }
  return out;
}

const GAP_ORDER: GapKind[] = ["no-definition", "single-source", "concept-only"];

function gapsOf(items: readonly CrossBookItem[], concepts: readonly CrossConcept[]): KnowledgeGap[] {
  const found: KnowledgeGap[] = [];
  for (const c of concepts) {
    if (c.books.length >= 2 && c.books.every((e) => !e.definition))
      found.push({
        topic: c.term,
        kind: "no-definition",
        books: c.books.map((e) => e.title),
        reason: c.books.length + " 本书都反复提到「" + c.term + "」，但没有任何一本给出明确定义 —— 概念在使用中假设了共识",
        searchKeywords: [c.term, c.term + " 定义", c.term + " 概念辨析"],
      });
    else if (c.books.length === 1 && c.books[0].mentions >= SINGLE_SOURCE_MENTIONS)
      found.push({
        topic: c.term,
        kind: "single-source",
        books: [c.books[0].title],
        reason: "「" + c.term + "」只在《" + c.books[0].title + "》里出现（" + c.books[0].mentions + " 次），没有第二本书提供另一个视角",
        searchKeywords: [c.term, c.term + " 综述", c.term + " 教材"],
      });
  }
  const terms = new Set(concepts.map((c) => c.term));
  for (const item of items)
    for (const e of item.km.emphases) {
      if (terms.has(e.phrase)) continue;
      found.push({
        topic: e.phrase,
        kind: "concept-only",
        books: [item.title],
        reason: "「" + e.phrase + "」在《" + item.title + "》里出现 " + e.count + " 次" + (e.asHeading ? "并反复用作小节标题" : "") + "，但没被抽成概念（可能只是高频词）",
        searchKeywords: [e.phrase],
      });
    }
  const seen = new Set<string>();
  const unique = found.filter((g) => {
    const key = g.kind + "\u0000" + g.topic;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  return GAP_ORDER.flatMap((kind) => unique.filter((g) => g.kind === kind).sort((a, b) => a.topic.length - b.topic.length)).slice(0, MAX_GAPS);
}

export function compareBooks(items: readonly CrossBookItem[]): CrossBookResult {
  const concepts = conceptsOf(items);
  const citations = citationsOf(items);
  return {
    books: items.map((i) => ({ bookId: i.bookId, title: i.title, author: authorOf(i), concepts: i.km.concepts.length, chars: i.km.stats.chars })),
    concepts,
    comparisons: comparisonsOf(concepts),
    citations,
    gaps: gapsOf(items, concepts),
    stats: { sharedConcepts: concepts.filter((c) => c.books.length >= 2).length, totalConcepts: concepts.length, pairCitations: citations.length },
    notes: [...CROSS_BOOK_NOTES, ...(items.some((i) => i.text) ? [] : [NO_TEXT_NOTE])],
  };
}
