// Preview, print and save of an annotation export.
import { downloadFile } from "../../host/save";
import { collectAnnotations, type AnnotationExport, type AnnotationRepo, type ExportScope } from "./collect";
import { buildAnnotationHtml, annotationHtmlBody } from "./html";
import { buildAnnotationJson } from "./json";
import { buildAnnotationMarkdown } from "./markdown";
import { DEFAULT_PRINT_OPTIONS, type PrintOptions } from "./printOptions";
import { dateStamp } from "./text";

export type AnnotationFormat = "markdown" | "json" | "html" | "pdf";

export type AnnotationPreview = { kind: "text"; text: string } | { kind: "html"; html: string };

/** A text longer than `max` is cut there, with a line saying how long it was. */
export function cutPreview(text: string, max: number): string {
  return text.length > max ? `${text.slice(0, max)}\n…（预览已截断，共 ${text.length} 字符）` : text;
}

export function previewAnnotationExport(e: AnnotationExport, format: AnnotationFormat, max = 4000): AnnotationPreview {
  if (format === "markdown") return { kind: "text", text: cutPreview(buildAnnotationMarkdown(e), max) };
  if (format === "json") return { kind: "text", text: cutPreview(buildAnnotationJson(e), max) };
  return { kind: "html", html: annotationHtmlBody(e, DEFAULT_PRINT_OPTIONS) };
}

export const PRINT_BLOCKED = "浏览器拦截了打印窗口，请允许弹出窗口后重试，或直接导出 HTML 用浏览器打开打印。";

/** The print window's title, which the print dialog's PDF takes as its own. */
export function printTitle(e: AnnotationExport): string {
  if (e.books.length !== 1) return `Quillmar 批注导出（${e.books.length} 本书）`;
  const { title, author } = e.books[0].book;
  return `《${title}》批注${author ? ` · ${author}` : ""}`;
}

export function printAnnotations(e: AnnotationExport, options: PrintOptions = DEFAULT_PRINT_OPTIONS): void {
  const html = buildAnnotationHtml(e, options);
  const win = window.open("", "_blank");
  if (!win) {
    window.alert(PRINT_BLOCKED);
    return;
  }
  win.document.open();
  win.document.write(html);
  win.document.close();
  win.document.title = printTitle(e);
  win.focus();
  setTimeout(() => win.print(), 300);
}

export async function exportAnnotations(
  repo: AnnotationRepo,
  format: AnnotationFormat,
  scope: ExportScope = {},
  options: PrintOptions = DEFAULT_PRINT_OPTIONS,
): Promise<void> {
  const e = collectAnnotations(repo, scope);
  const stamp = dateStamp(e.generatedAt);
  if (format === "markdown") return downloadFile(`Quillmar批注-${stamp}.md`, buildAnnotationMarkdown(e), "text/markdown");
  if (format === "json") return downloadFile(`Quillmar批注-${stamp}.json`, buildAnnotationJson(e), "application/json");
  if (format === "html") return downloadFile(`Quillmar批注-${stamp}.html`, buildAnnotationHtml(e, options), "text/html");
  printAnnotations(e, options);
}
