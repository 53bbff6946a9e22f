// Reading text out of a block list: ranges, spans, search and full text by chapters.
import { ELLIPSIS, LIMITS, WHOLE_BOOK_CHAPTER } from "../messages";
import type { BlockRange, BookBlock, BookFullText, ChapterText, SearchHit, SelectionSpan, TocNode } from "../types";

const textOf = (b: BookBlock | undefined) => (!b ? "" : b.type === "img" ? "" : b.text);
/** The full-text and heading passes read an image block as its alternative text. */
const readingText = (b: BookBlock) => (b.type === "img" ? b.alt : b.text);

export function textOfRange(blocks: readonly BookBlock[], r: BlockRange): string {
  return textOf(blocks[r.blockIdx]).slice(r.start, r.end);
}

export function textOfSpan(blocks: readonly BookBlock[], s: SelectionSpan): string {
  if (s.b1 === s.b2) return textOfRange(blocks, { blockIdx: s.b1, start: s.o1, end: s.o2 });
  const pieces: string[] = [];
  for (let b = Math.max(0, s.b1); b <= s.b2 && b < blocks.length; b++) {
    const t = textOf(blocks[b]);
    const piece = b === s.b1 ? t.slice(s.o1) : b === s.b2 ? t.slice(0, s.o2) : t;
    if (piece.trim()) pieces.push(piece);
  }
  return pieces.join("\n");
}

export function segmentsOfSpan(blocks: readonly BookBlock[], s: SelectionSpan): BlockRange[] {
  const out: BlockRange[] = [];
  for (let b = Math.max(0, s.b1); b <= s.b2 && b < blocks.length; b++) {
    const len = textOf(blocks[b]).length;
    const start = b === s.b1 ? s.o1 : 0;
    const end = b === s.b2 ? Math.min(s.o2, len) : len;
    if (end > start) out.push({ blockIdx: b, start, end });
  }
  return out;
}

/**
 * Lower-cases without moving offsets: a character whose lower-case form has another length keeps its
 * original units, so an offset in the result is the same offset in the text.
 */
export function lowerKeepingOffsets(text: string): string {
  const low = text.toLowerCase();
  if (low.length === text.length) return low;
  let out = "";
  for (const ch of text) {
    const l = ch.toLowerCase();
    out += l.length === ch.length ? l : ch;
  }
  return out;
}

/** The search query as texts are compared with it: trimmed and lower-cased (empty finds nothing). */
export const searchKey = (query: string): string => lowerKeepingOffsets(query.trim());

/**
 * Non-overlapping occurrences of `q` (a `searchKey`) in `text`, at most `max`, each with its snippet: up to
 * 24 characters either side, "…" first when it does not begin at the text's start.
 */
export function findInText(text: string, q: string, max: number): { start: number; snippet: string }[] {
  const out: { start: number; snippet: string }[] = [];
  if (!q || max <= 0) return out;
  const ctx = LIMITS.snippetContext;
  const low = lowerKeepingOffsets(text);
  for (let i = low.indexOf(q); i >= 0 && out.length < max; i = low.indexOf(q, i + q.length)) {
    const from = Math.max(0, i - ctx);
    const snippet = text.slice(from, i + q.length + ctx);
    out.push({ start: i, snippet: from > 0 ? ELLIPSIS + snippet : snippet });
  }
  return out;
}

export function searchBlocks(blocks: readonly BookBlock[], query: string, startPage: (block: number) => number): SearchHit[] {
  const q = searchKey(query);
  const hits: SearchHit[] = [];
  if (!q) return hits;
  for (let b = 0; b < blocks.length && hits.length < LIMITS.searchHits; b++) {
    const block = blocks[b];
    if (block.type === "img") continue;
    for (const f of findInText(block.text, q, LIMITS.searchHits - hits.length))
      hits.push({ page: startPage(b), blockIdx: b, start: f.start, end: f.start + q.length, snippet: f.snippet });
  }
  return hits;
}

export interface DetectedHeading {
  title: string;
  blockIdx: number;
  level: number;
}

const STRONG = /^(?:第[零一二三四五六七八九十百0-9]+[章讲篇部卷]|(?:Chapter|CHAPTER)\s*\d)/;
const WEAK = /^(?:Chapter|Part|Section)\b/;
const SENTENCE_END = /[。！？；，,.!?;]$/;

export function detectHeadings(blocks: readonly BookBlock[]): DetectedHeading[] {
  const out: DetectedHeading[] = [];
  for (let i = 0; i < blocks.length && out.length < LIMITS.detectedHeadings; i++) {
    const t = readingText(blocks[i]).trim();
    if (!t || t.length > 40 || SENTENCE_END.test(t)) continue;
    if (STRONG.test(t)) out.push({ title: t, blockIdx: i, level: 1 });
    else if (t.length <= 20 && i < blocks.length - 1 && WEAK.test(t)) out.push({ title: t, blockIdx: i, level: 2 });
  }
  return out;
}

export function fullTextOf(blocks: readonly BookBlock[], rawToc: readonly TocNode[], max: number = LIMITS.fullTextChars): BookFullText {
  let starts: DetectedHeading[] = [];
  rawToc.forEach((node, k) => {
    const title = node.title.trim();
    if (!title) return;
    const blockIdx = Math.max(0, Math.min(blocks.length, node.blockIndex));
    starts.push({ title, blockIdx, level: node.level ?? (k === 0 ? 1 : 2) });
  });
  if (!starts.length) starts = detectHeadings(blocks);
  if (!starts.length) {
    const whole = blocks.map(readingText).join("\n\n");
    return {
      text: whole.slice(0, max),
      truncated: whole.length > max,
      chapters: [{ title: WHOLE_BOOK_CHAPTER, level: 1, blockIdx: 0, text: whole }],
    };
  }
  const chapters: ChapterText[] = [];
  let budget = max;
  for (let k = 0; k < starts.length && budget > 0; k++) {
    const from = starts[k].blockIdx;
    const to = k + 1 < starts.length ? starts[k + 1].blockIdx : blocks.length;
    const text = blocks.slice(from, Math.max(from, to)).map(readingText).join("\n\n");
    chapters.push({ title: starts[k].title, level: starts[k].level, blockIdx: from, text });
    budget -= text.length;
  }
  const joined = chapters.map((c) => c.text).join("\n\n");
  return { text: joined.slice(0, max), truncated: joined.length > max, chapters };
}

export function flattenRawToc(nodes: readonly TocNode[]): { title: string; blockIdx: number }[] {
  const out: { title: string; blockIdx: number }[] = [];
  const walk = (list: readonly TocNode[]) => {
    for (const n of list) {
      out.push({ title: n.title, blockIdx: n.blockIndex });
      walk(n.children);
    }
  };
  walk(nodes);
  return out;
}
