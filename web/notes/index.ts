// Notes, export and sharing as the rest of the page sees it.
import { lazy } from "react";
import { repo } from "../store";
import { collectAnnotations as collectFrom, type ExportScope } from "./annotations/collect";
import { exportAnnotations as exportFrom, type AnnotationFormat } from "./annotations/exportAnnotations";
import { DEFAULT_PRINT_OPTIONS, type PrintOptions } from "./annotations/printOptions";
import { createBackup as createFrom, restoreBackup as restoreInto } from "./backup/backup";

export const collectAnnotations = (scope: ExportScope = {}) => collectFrom(repo, scope);
export const exportAnnotations = (format: AnnotationFormat, scope: ExportScope = {}, options: PrintOptions = DEFAULT_PRINT_OPTIONS) =>
  exportFrom(repo, format, scope, options);
export const createBackup = () => createFrom(repo);
export const restoreBackup = (value: unknown) => restoreInto(repo, value);

export type { AnnotationExport, BookAnnotations, ExportScope } from "./annotations/collect";
export { describeScope } from "./annotations/collect";
export { buildAnnotationMarkdown } from "./annotations/markdown";
export { buildAnnotationJson } from "./annotations/json";
export { annotationHtmlBody, buildAnnotationHtml, buildPrintCss } from "./annotations/html";
export { previewAnnotationExport, printAnnotations, type AnnotationFormat } from "./annotations/exportAnnotations";
export {
  DEFAULT_PRINT_OPTIONS,
  PRINT_FONT_FAMILIES,
  PRINT_FONT_SIZES,
  loadPrintOptions,
  savePrintOptions,
  type PrintOptions,
} from "./annotations/printOptions";
export { MARK_COLOR_LABELS, escapeHtml, formatDateTime, locateMark, markLocationLabel, type MarkLocation } from "./annotations/text";
export { isValidBackup, type BackupRecord } from "./backup/backup";

// The export dialog; its tabs list is dialog/tabs.ts.
export { ExportDialog, type ExportDialogProps } from "./dialog/ExportDialog";
export type { ExportTabDef, ExportTabKey, ExportTabProps } from "./dialog/tabs";
export type { BookPackageOps } from "./dialog/PackageSection";

// The Obsidian vault export (./obsidian) and the Notion export (./notion) load with their tabs of the
// export dialog.
// Share images (QR codes, the card base, the card renderers) live in ./share and are loaded with the
// export dialog's platform tab, so the page's start carries no card or ZIP code.

// Structured text and pictures for the AI and creator tools: Markdown answers, report cards, the brand
// strip of exported pictures, Mermaid flowcharts.
export * from "./structured";

// Mind maps: the view and its writers load on first opening; the cached map is read by the study tools.
export const MindMapView = lazy(() => import("./mindmap/view/MindMapView").then((m) => ({ default: m.MindMapView })));
export { getCachedMindMap } from "./mindmap/view/cache";
export { MindMapServicesProvider, type MindMapServices } from "./mindmap/view/services";
export type { MindMapDoc, MindMapNode } from "./mindmap/types";
export type { MindMapViewProps } from "./mindmap/view/MindMapView";
