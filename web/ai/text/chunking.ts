// Packing a book's text into chunks of whole chapters for a model's prompt, after dropping its front matter
// (cover, rights page, cataloguing data, table of contents, page numbers). The same code runs in the
// chunking worker and, when that cannot be used, on the page's main thread.
import type { BookFullText, ChapterText } from "../../formats/types";
import { isDroppedLine, isFrontMatterTitle, isTocLine } from "./patterns";

export interface TextChunk {
  title: string;
  text: string;
  /** The chapters packed into the chunk, each with its cleaned text. */
  chapters: ChapterText[];
}

export const CHUNK_LIMITS = { maxChars: 9000, maxChunks: 40 } as const;

/** A chapter shorter than this may be a table of contents by its lines. */
const TOC_CHAPTER_MAX_CHARS = 4000;
const TOC_CHAPTER_MIN_LINES = 5;
const TOC_CHAPTER_SHARE = 0.6;

/** A text without rights notices, table-of-contents lines and page numbers. */
export function cleanText(text: string): string {
  const kept: string[] = [];
  for (const line of text.split(/\r?\n/)) {
    const t = line.trim();
    if (t === "" || !isDroppedLine(t)) kept.push(t === "" ? "" : line);
  }
  return kept
    .join("\n")
    .replace(/[ \t]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

export function isFrontMatter(chapter: ChapterText): boolean {
  if (isFrontMatterTitle(chapter.title)) return true;
  if (chapter.text.length >= TOC_CHAPTER_MAX_CHARS) return false;
  const lines = chapter.text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l !== "");
  if (lines.length < TOC_CHAPTER_MIN_LINES) return false;
  return lines.filter(isTocLine).length > TOC_CHAPTER_SHARE * lines.length;
}

const wholeText = (text: string): ChapterText => ({ title: "全文", level: 1, blockIdx: 0, text });

/** The chapters worth sending to a model, with their cleaned text, and how many characters were dropped. */
export function keptChapters(full: BookFullText): { chapters: ChapterText[]; removed: number } {
  const source = full.chapters.length ? full.chapters : [wholeText(full.text)];
  const chapters: ChapterText[] = [];
  let removed = 0;
  for (const chapter of source) {
    if (isFrontMatter(chapter)) {
      removed += chapter.text.length;
      continue;
    }
    const text = cleanText(chapter.text);
    removed += Math.max(0, chapter.text.length - text.length);
    if (text.trim() !== "") chapters.push({ ...chapter, text });
  }
  if (!chapters.length) chapters.push(wholeText(cleanText(full.text)));
  return { chapters, removed };
}

export function chunkChapters(full: BookFullText, maxChars: number, maxChunks: number): TextChunk[] {
  const { chapters, removed } = keptChapters(full);
  if (removed > 0) console.info("[AI] 已剔除版权/目录内容 " + removed + " 字");
  const chunks: TextChunk[] = [];
  let current: TextChunk | null = null;
  for (const [i, chapter] of chapters.entries()) {
    const piece = (chapter.title ? "【" + chapter.title + "】\n" : "") + chapter.text;
    if (!current || current.text.length + piece.length > maxChars) {
      current = { title: chapter.title || "第 " + (i + 1) + " 段", text: "", chapters: [] };
      chunks.push(current);
    }
    current.chapters.push(chapter);
    current.text = current.text ? current.text + "\n\n" + piece : piece;
  }
  return chunks.slice(0, maxChunks);
}
