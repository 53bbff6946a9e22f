// Clean-up and wording of card texts: quote marks, Latin spacing, list prefixes, sentence splitting and
// clipping, short book titles and source lines. Pure functions; empty texts give empty results.

const QUOTE_MARKS = new Set(Array.from("\"'“”‘’「」『』"));
const APOSTROPHES = new Set(["'", "’"]);
const LATIN_LETTER = /[A-Za-z]/;
const CJK = /[\u4e00-\u9fa5]/;

const chars = (text: string) => Array.from(text);
const collapse = (text: string) => text.replace(/\s+/g, " ").trim();

/** Quote marks re-paired as “ and ” (opening first); apostrophes inside Latin words stay; an odd last mark goes. */
export function normalizeQuotes(text: string): string {
  const cs = chars(text);
  const marks: number[] = [];
  cs.forEach((c, i) => {
    if (!QUOTE_MARKS.has(c)) return;
    if (APOSTROPHES.has(c) && LATIN_LETTER.test(cs[i - 1] ?? "") && LATIN_LETTER.test(cs[i + 1] ?? "")) return;
    marks.push(i);
  });
  if (!marks.length) return text;
  const drop = marks.length % 2 === 1 ? marks.pop()! : -1;
  marks.forEach((at, k) => (cs[at] = k % 2 === 0 ? "“" : "”"));
  if (drop >= 0) cs.splice(drop, 1);
  return cs.join("");
}

/** Full-width Latin letters made ASCII, and a space between a Chinese character and a Latin letter. */
export function spaceLatinInCjk(text: string): string {
  const ascii = text.replace(/[Ａ-Ｚａ-ｚ]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0));
  return ascii.replace(/([\u4e00-\u9fa5])(?=[A-Za-z])/g, "$1 ").replace(/([A-Za-z])(?=[\u4e00-\u9fa5])/g, "$1 ");
}

const cleanText = (text: string) => spaceLatinInCjk(normalizeQuotes(text));

/** A copy whose text fields, and texts in list fields, have clean quote marks and Latin spacing. */
export function normalizeCardText<T extends object>(record: T): T {
  const out: Record<string, unknown> = { ...(record as Record<string, unknown>) };
  for (const [k, v] of Object.entries(out)) {
    if (typeof v === "string") out[k] = cleanText(v);
    else if (Array.isArray(v)) out[k] = v.map((x) => (typeof x === "string" ? cleanText(x) : x));
  }
  return out as T;
}

const CN_DIGITS = "一二三四五六七八九十";
const LABEL_PREFIX = new RegExp(`^(?:金句|概念|方法|痛点|观点|摘录|要点|案例)\\s*(?:\\d+|[${CN_DIGITS}]+)[：:、.．)）]`);
const CIRCLED_PREFIX = /^[\u2460-\u2473]/;
const BRACKET_PREFIX = new RegExp(`^[（(](?:\\d{1,2}|[${CN_DIGITS}]{1,2})[）)]`);
const NUMBER_PREFIX = /^\d{1,2}[.、．)）]\s+/;

/** A quote without its list label, circled or bracketed number, or "1. " numbering. */
export function stripListPrefix(quote: string): string {
  let s = quote.trim();
  for (const prefix of [LABEL_PREFIX, CIRCLED_PREFIX, BRACKET_PREFIX, NUMBER_PREFIX]) s = s.replace(prefix, "").trimStart();
  return s.trim();
}

export function normalizeQuoteCard<T extends { quote: string }>(record: T): T {
  const out = normalizeCardText(record);
  return { ...out, quote: stripListPrefix(out.quote) };
}

const SENTENCE_END = "。！？…";
const CLAUSE_END = "，；";
const CLOSERS = "”’」』）)】》";

function cutAfter(text: string, enders: string): string[] {
  const cs = chars(text);
  const out: string[] = [];
  let start = 0;
  for (let i = 0; i < cs.length; i++) {
    if (!enders.includes(cs[i])) continue;
    let end = i + 1;
    while (end < cs.length && (enders.includes(cs[end]) || CLOSERS.includes(cs[end]))) end++;
    out.push(cs.slice(start, end).join(""));
    start = end;
    i = end - 1;
  }
  out.push(cs.slice(start).join(""));
  return out.map((p) => p.trim()).filter(Boolean);
}

/** Sentences (with their closing marks); with `clauses`, each sentence cut again after ， and ；. */
export function splitSentences(text: string, clauses = false): string[] {
  const sentences = cutAfter(collapse(text), SENTENCE_END);
  return clauses ? sentences.flatMap((s) => cutAfter(s, CLAUSE_END)) : sentences;
}

const TITLE_CUTS = new Set(Array.from("：:（(【[〈<—–·|｜、"));

/** A card-sized book title: the inside of 《》, before any subtitle, at most `max` characters. */
export function shortBookTitle(title: string, max = 12): string {
  let t = (title ?? "").trim();
  if (!t) return "读书笔记";
  const inner = /《([^》]*)》/.exec(t);
  if (inner) t = inner[1];
  const cs = chars(t);
  const cut = cs.findIndex((c, i) => i > 0 && TITLE_CUTS.has(c));
  if (cut > 0) t = cs.slice(0, cut).join("");
  if (CJK.test(t)) {
    const space = t.search(/\s/);
    if (space >= 2) t = t.slice(0, space);
  }
  t = t.trim();
  const tc = chars(t);
  if (tc.length > max) t = tc.slice(0, max).join("") + "…";
  return t || "读书笔记";
}

const CHAPTER_LABEL = /第[0-9０-９零一二三四五六七八九十百两]+[章节篇部回]|序言|前言|后记|结语|引言/;

/** "——《title》第 12 章": the book's short title and the chapter's label; empty without a chapter. */
export function sourceLine(book: string, chapter: string): string {
  const ch = (chapter ?? "").trim();
  if (!ch) return "";
  const found = CHAPTER_LABEL.exec(ch);
  let label = found ? found[0] : /^\d+$/.test(ch) ? `第 ${ch} 章` : ch;
  label = label.replace(/^第(\d+)([章节篇部回])$/, "第 $1 $2");
  const lc = chars(label);
  if (lc.length > 14) label = lc.slice(0, 14).join("") + "…";
  return (book ?? "").trim() ? `——《${shortBookTitle(book)}》${label}` : `——${label}`;
}

/** The index just after the last of `set` in cs at or after `from`, or -1. */
function lastAfter(cs: string[], set: string, from: number): number {
  for (let i = cs.length - 1; i >= from; i--) if (set.includes(cs[i])) return i + 1;
  return -1;
}

/** The text cut to `max` characters at a sentence end, else a clause end with "…". */
export function clipAtSentence(text: string, max: number): string {
  const cs = chars(collapse(text ?? ""));
  if (cs.length <= max) return cs.join("");
  const head = cs.slice(0, max);
  const sentence = lastAfter(head, "。！？", Math.ceil(max * 0.55) - 1);
  if (sentence > 0) return head.slice(0, sentence).join("");
  const clause = lastAfter(head, "，；、", Math.ceil(max * 0.45) - 1);
  const cut = clause > 0 ? head.slice(0, clause) : head;
  return cut.join("").replace(/[，、,；;：:]+$/, "") + "…";
}

const TRAILING_JUNK = /(?:…|\.\.\.|···|[，、,；;：:\s])+$/;
const QUESTION_WORDS = ["是不是", "有没有", "凭什么", "为什么", "怎么办", "该不该", "会不会", "是否"];

/** The text ending as a sentence: trailing ellipses and commas go; a question gets "？", others "。". */
export function closeSentence(text: string): string {
  const t = (text ?? "").replace(TRAILING_JUNK, "");
  if (!t) return "";
  if (/[。！？]$/.test(t)) return t;
  return t + (QUESTION_WORDS.some((w) => t.includes(w)) ? "？" : "。");
}

/** A scene text of at most about `max` characters, ending as a sentence. */
export function clipScene(text: string, max: number): string {
  const t = collapse((text ?? "").replace(/[｜|]\s*转机[：:][\s\S]*$/, "")).replace(/(?:…|\.\.\.|···)+$/, "");
  const cs = chars(t);
  if (cs.length <= max) return closeSentence(t);
  const head = cs.slice(0, max);
  let cut = lastAfter(head, "。！？", Math.ceil(max * 0.45) - 1);
  if (cut < 0) cut = lastAfter(head, "，；、", Math.ceil(max * 0.4) - 1);
  return closeSentence((cut > 0 ? head.slice(0, cut) : head).join(""));
}

/** The first `n` characters (code points) of a text. */
export const firstChars = (text: string, n: number) => chars(text ?? "").slice(0, n).join("");

/** Runs of characters not allowed in Windows file names, each replaced by "_". */
export const safeFileText = (text: string) => text.replace(/[\\/:*?"<>|]+/g, "_");
