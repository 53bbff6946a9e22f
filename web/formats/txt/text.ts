// The text module: guessing and applying a text encoding, cleaning plain text, recognising chapter
// headings, rejoining hard-wrapped lines into paragraphs and making ASCII punctuation full width in
// Chinese text. Block boundaries made here are positions that stored marks and progress rely on.
import { LIMITS } from "../messages";
import type { BookBlock, TocNode } from "../types";
import { decoderFor } from "./decoding";
import { buildTxtSteps, type TxtBuildOptions, type TxtContent } from "./paragraphs";

export type TextEncoding = "auto" | "utf-8" | "utf-16le" | "utf-16be" | "gbk" | "big5";

/**
 * Guesses a file's encoding: byte-order mark, pure ASCII, strict UTF-8 of the first 256 KiB, else GBK.
 * Only the first 256 KiB are read: a file whose high bytes all lie past them has an ASCII sample, which
 * is valid UTF-8, the answer the pure-ASCII test would give.
 */
export function sniffEncoding(bytes: Uint8Array): "utf-8" | "utf-16le" | "utf-16be" | "gbk" {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return "utf-8";
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return "utf-16le";
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return "utf-16be";
  const sample = bytes.subarray(0, Math.min(bytes.length, LIMITS.sniffBytes));
  let high = false;
  for (let i = 0; i < sample.length; i++)
    if (sample[i] >= 0x80) {
      high = true;
      break;
    }
  if (!high) return "utf-8";
  const strict = new TextDecoder("utf-8", { fatal: true });
  // a sample that is UTF-8 up to a character cut by its end is decoded once, without that character
  const whole = utf8Boundary(sample);
  if (whole < sample.length) {
    try {
      strict.decode(sample.subarray(0, whole));
      return "utf-8";
    } catch {
      // not UTF-8 there: the cuts below decide
    }
  }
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

/** Where the last UTF-8 character of the bytes starts when the bytes end before it is complete, else their length. */
function utf8Boundary(bytes: Uint8Array): number {
  for (let back = 1; back <= 3 && back <= bytes.length; back++) {
    const b = bytes[bytes.length - back];
    if ((b & 0xc0) === 0x80) continue; // a continuation byte: its lead stands further back
    const need = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    return need > back ? bytes.length - back : bytes.length;
  }
  return bytes.length;
}

/** Decodes all bytes without failing (replacement characters); a leading byte-order mark is consumed. */
export function decodeText(bytes: Uint8Array, encoding: string = "auto"): string {
  return decoderFor(encoding === "auto" ? sniffEncoding(bytes) : encoding).decode(bytes);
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

export type { TxtBuildOptions } from "./paragraphs";

export function buildTxtBook(text: string, options: TxtBuildOptions = {}): { blocks: BookBlock[]; toc: TocNode[] } {
  const out: TxtContent = { blocks: [], toc: [] };
  for (const _ of buildTxtSteps(text, options, out)) void _;
  return out;
}
