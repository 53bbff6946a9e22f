// The text module: guessing and applying a text encoding, cleaning plain text, recognising chapter
// headings, rejoining hard-wrapped lines into paragraphs and making ASCII punctuation full width in
// Chinese text. Block boundaries made here are positions that stored marks and progress rely on.
import { LIMITS } from "../messages";
import type { BookBlock, TocNode } from "../types";

export type TextEncoding = "auto" | "utf-8" | "utf-16le" | "utf-16be" | "gbk" | "big5";

/** Guesses a file's encoding: byte-order mark, pure ASCII, strict UTF-8 of the first 256 KiB, else GBK. */
export function sniffEncoding(bytes: Uint8Array): "utf-8" | "utf-16le" | "utf-16be" | "gbk" {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return "utf-8";
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return "utf-16le";
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return "utf-16be";
  let high = false;
  for (let i = 0; i < bytes.length; i++)
    if (bytes[i] >= 0x80) {
      high = true;
      break;
    }
  if (!high) return "utf-8";
  const sample = bytes.subarray(0, Math.min(bytes.length, LIMITS.sniffBytes));
  const strict = new TextDecoder("utf-8", { fatal: true });
  for (let cut = 0; cut <= 3 && sample.length - cut > 0; cut++) {
    try {
      strict.decode(sample.subarray(0, sample.length - cut));
      return "utf-8";
    } catch {
      // try a shorter sample: a character cut by the sample's end does not count against UTF-8
    }
  }
  return "gbk";
}

function decoderFor(label: string): TextDecoder {
  try {
    return new TextDecoder(label);
  } catch {
    return new TextDecoder("utf-8");
  }
}

/** Decodes all bytes without failing (replacement characters); a leading byte-order mark is consumed. */
export function decodeText(bytes: Uint8Array, encoding: string = "auto"): string {
  const enc = encoding === "auto" ? sniffEncoding(bytes) : encoding;
  const label =
    enc === "utf-16le" ? "utf-16le" : enc === "utf-16be" ? "utf-16be" : enc === "gbk" ? "gb18030" : enc === "big5" ? "big5" : "utf-8";
  return decoderFor(label).decode(bytes);
}

const INVISIBLE = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f\u200b-\u200f\u2028-\u202f\u2060-\u206f\ufeff]/g;

export function normalizeTxt(text: string): string {
  return text
    .replace(/\r\n?/g, "\n")
    .replace(INVISIBLE, "")
    .replace(/[ \t]+$/gm, "")
    .replace(/\n{3,}/g, "\n\n");
}

export interface TxtHeading {
  level: 1 | 2;
  title: string;
}

const NUMERALS = "零〇一二三四五六七八九十百千两0-9";
const SPECIAL = new Set(["引子", "楔子", "序言", "序章", "序", "尾声", "后记", "番外", "附录", "前言", "题记"]);
const VOLUME = new RegExp(`^[卷部篇][${NUMERALS}]+`);
const ORDINAL = new RegExp(`^第[${NUMERALS}]+[章回节卷部篇集]`);
const CONTAINS_VOLUME = /[卷部篇]/;
const CHAPTER_WORD = /^(?:chapter|chap|ch)\b/i;
const NUMBERED = /^\d+[.、]\s*(\S.*)$/;

export function classifyHeading(line: string): TxtHeading | null {
  const t = line.trim();
  if (!t) return null;
  if (SPECIAL.has(t)) return { level: 1, title: t };
  if (VOLUME.test(t)) return { level: 1, title: t };
  if (ORDINAL.test(t)) return { level: CONTAINS_VOLUME.test(t) ? 1 : 2, title: t };
  if (CHAPTER_WORD.test(t)) return { level: 2, title: t };
  const m = NUMBERED.exec(t);
  if (m) return { level: 2, title: m[1].trim() || t };
  return null;
}

const FULL: Record<string, string> = { ",": "，", ".": "。", "!": "！", "?": "？", ";": "；", ":": "：", "(": "（", ")": "）" };
const AFTER_HAN = /([\u3400-\u4dbf\u4e00-\u9fff])([,.!?;:()])/g;
const BEFORE_HAN = /([,.!?;:()])(?=[\u3400-\u4dbf\u4e00-\u9fff])/g;
const ANY_MAPPED = /[,.!?;:()]/;

export function normalizePunctuation(text: string): string {
  if (!ANY_MAPPED.test(text)) return text;
  return text.replace(AFTER_HAN, (_, han: string, p: string) => han + FULL[p]).replace(BEFORE_HAN, (p: string) => FULL[p]);
}

export interface TxtBuildOptions {
  punctuation?: string;
  mergeSoftReturns?: boolean;
}

const MD_HEADING = /^(#{1,3})\s+(\S.*)$/;
const BULLET = /^[-*]\s+(\S.*)$/;
const SENTENCE_END = new Set(["。", "！", "？", "!", "?", ".", "…", "）", "】", "」", "』", '"', "'"]);
const WS_RUN = /\s+/g;

export function buildTxtBook(text: string, options: TxtBuildOptions = {}): { blocks: BookBlock[]; toc: TocNode[] } {
  const novel = (options.punctuation ?? "novel") === "novel";
  const merge = options.mergeSoftReturns ?? true;
  const lines = normalizeTxt(text).split("\n");
  const blocks: BookBlock[] = [];
  const toc: TocNode[] = [];
  let buffer: string[] = [];

  const flush = () => {
    if (!buffer.length) return;
    const para = buffer.join(" ").replace(WS_RUN, " ").trim();
    buffer = [];
    if (para) blocks.push({ type: "p", text: novel ? normalizePunctuation(para) : para });
  };
  const heading = (type: "h1" | "h2" | "h3", title: string) => {
    flush();
    toc.push({ title, blockIndex: blocks.length, children: [] });
    blocks.push({ type, text: title });
  };
  /** Rules b and c: a Markdown-style or classified heading, as a block type and title. */
  const headingOf = (t: string): ["h1" | "h2" | "h3", string] | null => {
    const md = MD_HEADING.exec(t);
    if (md) return [`h${md[1].length}` as "h1" | "h2" | "h3", md[2].trim()];
    const c = classifyHeading(t);
    return c ? [c.level === 1 ? "h1" : "h2", c.title] : null;
  };

  for (let i = 0; i < lines.length; ) {
    const raw = lines[i];
    const t = raw.trim();
    if (!t) {
      flush();
      i++;
      continue;
    }
    const h = headingOf(t);
    if (h) {
      heading(h[0], h[1]);
      i++;
      continue;
    }
    const bullet = BULLET.exec(t);
    if (bullet) {
      if (buffer.length) buffer[buffer.length - 1] += " • " + bullet[1];
      else buffer.push("• " + bullet[1]);
      i++;
      continue;
    }
    if (!merge) {
      flush();
      buffer.push(t);
      flush();
      i++;
      continue;
    }
    buffer.push(t);
    let last = t;
    i++;
    while (i < lines.length && !SENTENCE_END.has(last[last.length - 1])) {
      const nextRaw = lines[i];
      const next = nextRaw.trim();
      if (!next || headingOf(next) || BULLET.test(next) || nextRaw[0] === " " || nextRaw[0] === "\t") break;
      buffer.push(next);
      last = next;
      i++;
    }
    flush();
  }
  flush();
  return { blocks, toc };
}
