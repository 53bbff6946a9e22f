// Text rules every annotation format shares: dates, colour names, where a mark sits, escaping.
import { hasNote, type BookMeta, type Mark, type ProgressRecord } from "../../store";

export { hasNote };

const pad = (n: number) => String(n).padStart(2, "0");

/** Local time as "2026-03-07 09:05". */
export function formatDateTime(ms: number): string {
  const d = new Date(ms);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** The local date as eight digits, "20260307". */
export function dateStamp(ms: number): string {
  const d = new Date(ms);
  return `${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}`;
}

export const MARK_COLOR_LABELS: Readonly<Record<string, string>> = { yellow: "黄色", green: "绿色", blue: "蓝色", red: "红色" };

export const colorLabel = (color: string) => MARK_COLOR_LABELS[color] ?? color;

export const kindLabel = (m: Pick<Mark, "note">) => (hasNote(m) ? "笔记" : "划线");

/** Markdown and HTML: "P12" in a PDF, else the chapter, else "段落 12". */
export function markLocationLabel(book: Pick<BookMeta, "format">, m: Pick<Mark, "blockIdx" | "chapter">): string {
  if (book.format === "pdf") return `P${m.blockIdx + 1}`;
  if (m.chapter) return m.chapter;
  return `段落 ${m.blockIdx + 1}`;
}

export interface MarkLocation {
  chapter: string;
  /** 0-based PDF page; absent for flowing books. */
  page?: number;
  label: string;
}

/** Obsidian, Notion and templates: the chapter, else "第 N 页" in a PDF, else "段落 N". */
export function locateMark(book: Pick<BookMeta, "format">, m: Pick<Mark, "blockIdx" | "chapter">): MarkLocation {
  const chapter = (m.chapter ?? "").trim();
  const page = book.format === "pdf" ? m.blockIdx : undefined;
  const label = chapter || (page !== undefined ? `第 ${page + 1} 页` : `段落 ${m.blockIdx + 1}`);
  return page === undefined ? { chapter, label } : { chapter, page, label };
}

/** The rounded reading percentage, or null when there is nothing to show. */
export function progressPercent(book: Pick<BookMeta, "pageCount">, progress: ProgressRecord | undefined): number | null {
  if (!progress || !book.pageCount) return null;
  return Math.round(progress.ratio * 100);
}

/** The four characters that matter inside HTML text and double-quoted attributes. */
export function escapeHtml(text: string): string {
  return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

/** A backslash before a line's first character when Markdown would read it as syntax. */
export function escapeMarkdownLineStart(text: string): string {
  return String(text).replace(/^([#>*`\-+.0-9])/gm, "\\$1");
}
