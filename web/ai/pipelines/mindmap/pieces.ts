// Cutting a book into the pieces the map path asks about: one per chapter, long chapters in blocks.
import type { BookFullText } from "../../../formats";
import { MINDMAP_LIMITS } from "./limits";

export interface MapPiece {
  /** "ch" + chapter index, or "ch" + chapter index + "_block" + block index. */
  id: string;
  chapterIndex: number;
  blockIndex: number;
  text: string;
  /** The chapter's title. */
  title: string;
}

const { LONG_CHAPTER_THRESHOLD, BLOCK_SIZE_TARGET, BLOCK_SIZE_MAX } = MINDMAP_LIMITS;

/** Blocks of whole paragraphs near the target size; a paragraph over the maximum is sliced. */
export function cutIntoBlocks(text: string): string[] {
  const blocks: string[] = [];
  const close = (block: string) => {
    const t = block.trim();
    if (t) blocks.push(t);
  };
  let current = "";
  for (const raw of text.split(/\n(?:[ \t\r]*\n)+/)) {
    const para = raw.trim();
    if (!para) continue;
    if (para.length > BLOCK_SIZE_MAX) {
      close(current);
      current = "";
      for (let at = 0; at < para.length; at += BLOCK_SIZE_MAX) blocks.push(para.slice(at, at + BLOCK_SIZE_MAX));
      continue;
    }
    if (current.length + para.length + 2 > BLOCK_SIZE_TARGET) {
      close(current);
      current = "";
    }
    current = current ? `${current}\n\n${para}` : para;
  }
  close(current);
  return blocks;
}

/** The book's pieces in reading order; a book without chapters is one chapter "全文". */
export function splitIntoPieces(full: BookFullText): MapPiece[] {
  const chapters = full.chapters.length ? full.chapters : [{ title: "全文", text: full.text }];
  const pieces: MapPiece[] = [];
  chapters.forEach((chapter, s) => {
    const text = chapter.text.trim();
    if (!text) return;
    if (text.length <= LONG_CHAPTER_THRESHOLD) {
      pieces.push({ id: `ch${s}`, chapterIndex: s, blockIndex: 0, text, title: chapter.title });
      return;
    }
    cutIntoBlocks(text).forEach((block, b) => pieces.push({ id: `ch${s}_block${b}`, chapterIndex: s, blockIndex: b, text: block, title: chapter.title }));
  });
  return pieces;
}
