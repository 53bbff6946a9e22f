import type { BookFullTextWithTitle } from "./types";

/** The book's title as the user sees it, or "本书". */
export function bookTitleOf(full: BookFullTextWithTitle): string {
  return full.titleForDisplay?.trim() || "本书";
}

/** The user prompt of every per-chunk request. */
export function excerptPrompt(title: string, text: string): string {
  return `《${title}》片段：\n${text}`;
}
