// The HTML file and the print page of an annotation export. The document is built as text and written
// into a window, so every piece of book or user text in it goes through escapeHtml.
import type { AnnotationExport, BookAnnotations } from "./collect";
import { bookHeading, bookmarkLabel, bookMetaItems, chipLabel } from "./markdown";
import { DEFAULT_PRINT_OPTIONS, PRINT_FONT_FAMILIES, PRINT_FONT_SIZES, type PrintOptions } from "./printOptions";
import { escapeHtml as h, formatDateTime, hasNote } from "./text";

const BASE_CSS = `body { font-family: "Source Han Serif SC", "Noto Serif CJK SC", Songti SC, SimSun, serif; font-size: 14px; max-width: 820px; margin: 32px auto; padding: 0 24px; color: #222; line-height: 1.8; }
h1 { border-bottom: 2px solid #444; padding-bottom: 8px; }
h2 { margin-top: 36px; border-left: 4px solid #c0392b; padding-left: 10px; }
h3 { margin-top: 20px; color: #555; }
.meta { color: #888; font-size: 13px; }
ol, ul { padding-left: 22px; }
li { margin: 6px 0; }
.chip { display: inline-block; font-size: 12px; padding: 1px 6px; border-radius: 4px; color: #fff; margin-right: 6px; }
.yellow { background: #f1c40f; color: #333; }
.green { background: #27ae60; }
.blue { background: #2980b9; }
.red { background: #c0392b; }
.note { margin: 4px 0 4px 24px; color: #333; background: #faf6e8; padding: 6px 10px; border-radius: 4px; }
.ts { color: #aaa; font-size: 12px; }
.empty { color: #aaa; font-style: italic; }
a { color: #2c5f8a; text-decoration: none; }
.toc-list { list-style: none; padding-left: 0; }
.toc-list li { display: flex; justify-content: space-between; gap: 12px; border-bottom: 1px dotted #ddd; padding: 4px 0; }
.toc-count { color: #999; font-size: 12px; white-space: nowrap; }
.pf-header, .pf-footer { display: none; }`;

export function buildPrintCss(options: PrintOptions): string {
  const parts = [`body { font-family: ${PRINT_FONT_FAMILIES[options.fontFamily]}; font-size: ${PRINT_FONT_SIZES[options.fontSize]}; }`];
  if (options.pageNumbers) {
    parts.push(
      `@page { @bottom-center { content: "第 " counter(page) " 页 / 共 " counter(pages) " 页"; font-size: 10px; color: #999; } }`,
    );
  }
  parts.push(`@page { size: A4; margin: 20mm 16mm 18mm; }`);
  parts.push(`@media print {
  body { margin: 0; max-width: none; padding: 0; }
  .pf-header, .pf-footer { display: flex; }
  .pf-header { position: fixed; top: -14mm; left: 0; right: 0; justify-content: space-between; align-items: baseline; font-size: 10px; color: #888; border-bottom: 1px solid #ddd; padding-bottom: 2mm; }
  .pf-footer { position: fixed; bottom: -12mm; left: 0; right: 0; justify-content: space-between; font-size: 10px; color: #aaa; border-top: 1px solid #eee; padding-top: 2mm; }
  .pf-title { font-weight: 600; color: #666; }
  h1 { font-size: 20px; }
  h2 { margin-top: 0; }
${options.bookPerPage ? "  section.book { break-before: page; page-break-before: always; }\n" : ""}  nav.toc { break-after: page; page-break-after: always; }
  .mark-item { break-inside: avoid; page-break-inside: avoid; }
  li { orphans: 2; widows: 2; }
  .chip, .note { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}`);
  return parts.join("\n");
}

function tocCount(b: BookAnnotations): string {
  const notes = b.marks.filter(hasNote).length;
  return `划线 ${b.marks.length}${notes > 0 ? `（含笔记 ${notes}）` : ""}${b.bookmarks.length > 0 ? ` · 书签 ${b.bookmarks.length}` : ""}`;
}

function bookSection(b: BookAnnotations, index: number): string {
  const out = [`<section class="book" id="book-${index}">`, `<h2>${h(bookHeading(b))}</h2>`, `<p class="meta">${bookMetaItems(b).map(h).join(" &nbsp;|&nbsp; ")}</p>`];
  if (b.marks.length > 0) {
    out.push(`<h3>划线 / 笔记</h3>`, `<ol class="mark-ol">`);
    for (const m of b.marks) {
      const note = hasNote(m) ? `<div class="note">${h(m.note)}</div>` : "";
      out.push(`<li class="mark-item"><span class="chip ${h(m.color)}">${h(chipLabel(b, m))}</span> “${h(m.text)}” <span class="ts">${h(formatDateTime(m.createdAt))}</span>${note}</li>`);
    }
    out.push(`</ol>`);
  }
  if (b.bookmarks.length > 0) {
    out.push(`<h3>书签</h3>`, `<ul>`);
    for (const bm of b.bookmarks) {
      out.push(`<li>第 ${bm.page + 1} 页：${h(bookmarkLabel(bm.label))} <span class="ts">${h(formatDateTime(bm.createdAt))}</span></li>`);
    }
    out.push(`</ul>`);
  }
  if (b.marks.length === 0 && b.bookmarks.length === 0) out.push(`<p class="empty">本书暂无批注</p>`);
  out.push(`</section>`);
  return out.join("\n");
}

/** The running title of printed pages: the one book's, else the export's. */
export const runningTitle = (e: AnnotationExport) => (e.books.length === 1 ? `《${e.books[0].book.title}》批注` : "Quillmar 批注导出");

export function annotationHtmlBody(e: AnnotationExport, options: PrintOptions = DEFAULT_PRINT_OPTIONS): string {
  const date = h(formatDateTime(e.generatedAt));
  const scope = h(e.scopeLabel);
  const { marks, notes, bookmarks } = e.totals;
  const parts: string[] = [];
  if (options.header) parts.push(`<div class="pf-header"><span class="pf-title">${h(runningTitle(e))}</span><span class="pf-sub">${scope}</span></div>`);
  if (options.footer) parts.push(`<div class="pf-footer"><span>导出时间 ${date}</span><span>由 Quillmar 生成</span></div>`);
  parts.push(`<h1>Quillmar 批注导出</h1>`);
  parts.push(`<p class="meta">导出时间：${date} &nbsp;|&nbsp; 范围：${scope} &nbsp;|&nbsp; 划线 ${marks}（笔记 ${notes}）、书签 ${bookmarks}</p>`);
  if (e.books.length === 0) {
    parts.push(`<p class="empty">没有可导出的书籍或批注</p>`);
    return parts.join("\n");
  }
  if (e.books.length >= 2) {
    const items = e.books.map((b, i) => `<li><a href="#book-${i}">${h(bookHeading(b))}</a><span class="toc-count">${tocCount(b)}</span></li>`);
    parts.push([`<nav class="toc"><h2>目录</h2><ol class="toc-list">`, ...items, `</ol></nav>`].join("\n"));
  }
  e.books.forEach((b, i) => parts.push(bookSection(b, i)));
  return parts.join("\n");
}

export function buildAnnotationHtml(e: AnnotationExport, options: PrintOptions = DEFAULT_PRINT_OPTIONS): string {
  return `<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>Quillmar 批注导出</title>
<style>
${BASE_CSS}
${buildPrintCss(options)}
</style>
</head>
<body>
${annotationHtmlBody(e, options)}
</body>
</html>
`;
}
