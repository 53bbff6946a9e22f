// The Markdown file of an annotation export.
import type { AnnotationExport, BookAnnotations } from "./collect";
import { colorLabel, escapeMarkdownLineStart, formatDateTime, hasNote, kindLabel, markLocationLabel, progressPercent } from "./text";

/** "《title》 — author" (the author part only when there is one). */
export const bookHeading = (b: BookAnnotations) => `《${b.book.title}》${b.book.author ? ` — ${b.book.author}` : ""}`;

/** Format, progress when shown, date added. */
export function bookMetaItems(b: BookAnnotations): string[] {
  const percent = progressPercent(b.book, b.progress);
  return [`格式：${b.book.format}`, ...(percent === null ? [] : [`进度：${percent}%`]), `添加于：${formatDateTime(b.book.addedAt)}`];
}

/** "笔记·黄色·P12"; without a location "笔记·黄色". */
export function chipLabel(b: BookAnnotations, m: BookAnnotations["marks"][number]): string {
  const where = markLocationLabel(b.book, m);
  return `${kindLabel(m)}·${colorLabel(m.color)}${where ? `·${where}` : ""}`;
}

export const bookmarkLabel = (label: string) => label || "(未命名)";

function bookSection(b: BookAnnotations): string[] {
  const lines = [`## ${bookHeading(b)}`, `- ${bookMetaItems(b).join(" | ")}`, ""];
  if (b.marks.length > 0) {
    lines.push("### 划线 / 笔记");
    b.marks.forEach((m, i) => {
      lines.push(`${i + 1}. 【${chipLabel(b, m)}】"${escapeMarkdownLineStart(m.text)}"  _(${formatDateTime(m.createdAt)})_`);
      if (hasNote(m)) lines.push(`   - 笔记：${escapeMarkdownLineStart(m.note)}`);
    });
    lines.push("");
  }
  if (b.bookmarks.length > 0) {
    lines.push("### 书签");
    for (const bm of b.bookmarks) {
      lines.push(`- 第 ${bm.page + 1} 页：${escapeMarkdownLineStart(bookmarkLabel(bm.label))}  _(${formatDateTime(bm.createdAt)})_`);
    }
    lines.push("");
  }
  if (b.marks.length === 0 && b.bookmarks.length === 0) lines.push("_本书暂无批注_", "");
  return lines;
}

export function buildAnnotationMarkdown(e: AnnotationExport): string {
  const { marks, notes, bookmarks } = e.totals;
  const lines = [
    "# Quillmar 批注导出",
    "",
    `- 导出时间：${formatDateTime(e.generatedAt)}`,
    `- 范围：${e.scopeLabel}`,
    `- 统计：划线 ${marks} 条（含笔记 ${notes} 条）、书签 ${bookmarks} 条`,
    "",
  ];
  if (e.books.length === 0) return [...lines, "_没有可导出的书籍或批注_"].join("\n");
  for (const b of e.books) lines.push(...bookSection(b));
  return lines.join("\n").trimEnd() + "\n";
}
