// The export menu's action: one writer per kind, the file names and filters, the save routine, and the
// outcome as a message for the view.
import { blobToBytes, rasterizeSvg, safeFileName, saveExportBytes, saveExportText, type SaveResult } from "../../../host/save";
import { BRAND, brandWatermarkHeight, httpUrl, stripSvgLinks } from "../../structured";
import type { MindMapDoc, MindMapLayout } from "../types";
import { mindMapToFreeMind } from "./freemind";
import { mindMapToJson } from "./json";
import { mindMapToMarkdown } from "./markdown";
import { writeSinglePagePdf } from "./pdf";
import { mindMapSvgSize, renderMindMapSvg, type MindMapTheme } from "./svg";
import { mindMapToXMind } from "./xmind";

export type MindMapExportKind = "png" | "jpg" | "pdf" | "svg" | "md" | "xmind" | "mm" | "json";

export const MINDMAP_EXPORT_LABELS: Record<MindMapExportKind, string> = {
  png: "PNG 图片",
  jpg: "JPG 图片",
  pdf: "PDF",
  svg: "SVG 矢量图",
  md: "Markdown",
  xmind: "XMind",
  mm: "FreeMind",
  json: "JSON",
};

/** File suffix, save-dialog filter label and extension per kind. */
const FILES: Record<MindMapExportKind, { suffix: string; filter: string; ext: string }> = {
  svg: { suffix: ".svg", filter: "SVG 矢量图", ext: "svg" },
  md: { suffix: ".md", filter: "Markdown", ext: "md" },
  json: { suffix: ".quillmar.json", filter: "Quillmar 思维导图", ext: "json" },
  mm: { suffix: ".mm", filter: "FreeMind 思维导图", ext: "mm" },
  xmind: { suffix: ".xmind", filter: "XMind 思维导图", ext: "xmind" },
  png: { suffix: ".png", filter: "PNG 图片", ext: "png" },
  jpg: { suffix: ".jpg", filter: "JPG 图片", ext: "jpg" },
  pdf: { suffix: ".pdf", filter: "PDF 文档", ext: "pdf" },
};

export interface MindMapExportIo {
  busy(text: string | null): void;
  toast(text: string): void;
  saveText(name: string, text: string, filter: string, ext: string): Promise<SaveResult>;
  saveBytes(name: string, bytes: Uint8Array, filter: string, ext: string): Promise<SaveResult>;
  rasterize(svg: string, width: number, height: number, scale: number, type: string): Promise<Blob>;
  downloadUrl: string;
}

export const defaultExportIo = (busy: MindMapExportIo["busy"], toast: MindMapExportIo["toast"]): MindMapExportIo => ({
  busy,
  toast,
  saveText: saveExportText,
  saveBytes: saveExportBytes,
  rasterize: (svg, w, h, scale, type) => rasterizeSvg(svg, w, h, scale, type, 0.92),
  downloadUrl: BRAND.download,
});

/** What the user is told after a save; null when the dialog was cancelled. */
export function exportOutcome(label: string, result: SaveResult): string | null {
  if (result.canceled) return null;
  if (result.ok && result.fallback) return `${label} 已放进「下载/Quillmar 导出」：${result.target ?? ""}`;
  if (result.ok) return `已导出 ${label}：${result.target ?? ""}`;
  return "导出失败：" + (result.error || "未知错误");
}

export async function exportMindMap(
  kind: MindMapExportKind,
  doc: MindMapDoc,
  layout: MindMapLayout,
  title: string,
  theme: MindMapTheme,
  io: MindMapExportIo,
): Promise<void> {
  const label = MINDMAP_EXPORT_LABELS[kind];
  io.busy(`正在导出 ${label}…`);
  try {
    const base = safeFileName(`《${title}》思维导图`);
    const options = { theme, padding: 28, watermark: true };
    const svg = renderMindMapSvg(layout, options);
    const { width: W, height: H } = mindMapSvgSize(layout, options);
    const file = FILES[kind];
    const name = base + file.suffix;
    const text = (content: string) => io.saveText(name, content, file.filter, file.ext);
    const bytes = (content: Uint8Array) => io.saveBytes(name, content, file.filter, file.ext);
    const picture = async (type: string) => blobToBytes(await io.rasterize(stripSvgLinks(svg), W, H, 2, type));
    let result: SaveResult;
    switch (kind) {
      case "svg":
        result = await text(svg);
        break;
      case "md":
        result = await text(mindMapToMarkdown(doc));
        break;
      case "json":
        result = await text(mindMapToJson(doc));
        break;
      case "mm":
        result = await text(mindMapToFreeMind(doc));
        break;
      case "xmind":
        result = await bytes(mindMapToXMind(doc));
        break;
      case "png":
        result = await bytes(await picture("image/png"));
        break;
      case "jpg":
        result = await bytes(await picture("image/jpeg"));
        break;
      case "pdf": {
        const jpeg = await picture("image/jpeg");
        const url = httpUrl(io.downloadUrl);
        const link = url ? { x: 0, y: (H - brandWatermarkHeight) * 2, w: W * 2, h: brandWatermarkHeight * 2, url } : undefined;
        result = await bytes(writeSinglePagePdf(jpeg, { imageWidth: Math.round(W * 2), imageHeight: Math.round(H * 2), title: `《${title}》思维导图`, link }));
        break;
      }
    }
    const message = exportOutcome(label, result);
    if (message) io.toast(message);
  } catch (e) {
    io.toast("导出失败：" + (e instanceof Error ? e.message : String(e)));
  } finally {
    io.busy(null);
  }
}
