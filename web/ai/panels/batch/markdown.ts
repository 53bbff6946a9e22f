// A batch result as Markdown, its file name, and all finished results in one ZIP file.
import { strToU8, zipSync } from "fflate";
import type { BatchChapter, QueueItem } from "./queue";

export function resultMarkdown(title: string, chapters: readonly BatchChapter[]): string {
  const lines = [`# ${title}`, ""];
  for (const ch of chapters) lines.push(`## ${ch.title || `第 ${ch.idx + 1} 章`}`, "", String(ch.content ?? "").trim(), "");
  return lines.join("\n");
}

/** The title (or "untitled") with characters file systems refuse replaced, at most 80 characters, + ".md". */
export function resultFileName(title: string): string {
  return `${(title || "untitled").replace(/[\\/:*?"<>|]+/g, "_").slice(0, 80)}.md`;
}

/** "quillmar-batch-YYYY-MM-DD.zip" by the UTC date. */
export const batchZipName = (now: Date = new Date()) => `quillmar-batch-${now.toISOString().slice(0, 10)}.zip`;

/** The Markdown of every finished item; of two items with the same file name the later one wins. */
export function batchZip(items: readonly QueueItem[]): Uint8Array {
  const files: Record<string, Uint8Array> = {};
  for (const item of items) if (item.status === "done") files[resultFileName(item.title)] = strToU8(resultMarkdown(item.title, item.chapters ?? []));
  return zipSync(files);
}
