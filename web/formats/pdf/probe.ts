// The import's look into a PDF: title, author, page count, and a JPEG thumbnail of its first page. Never
// throws: whatever was read before a failure stands. Opened through the shared opener (character maps and
// standard fonts included), so Chinese PDFs get their real titles and covers.
import type { PDFPageProxy } from "pdfjs-dist";
import { THUMBNAIL } from "../images";
import { platform } from "../platform";
import { hasPdfHeader } from "../sniff";
import { readBytes } from "../txt/TxtBook";
import type { BookBytes } from "../types";
import { openPdfDocument } from "./opener";

export interface PdfProbe {
  title: string;
  author: string;
  pageCount: number;
  /** A JPEG data URL of the first page within 360 × 360 px, or "". */
  cover: string;
}

/** First pages are made into covers only for files up to this size. */
export const PDF_COVER_MAX_BYTES = 80 * 1024 * 1024;
/** The box a first-page cover fits into, CSS px. */
export const PDF_COVER_BOX = 360;

const sizeOf = (source: BookBytes): number => (source instanceof ArrayBuffer ? source.byteLength : ArrayBuffer.isView(source) ? source.byteLength : (source as Blob).size);

/**
 * A JPEG data URL of a page drawn on white, fitted into `box` × `box` px and never enlarged; "" on failure.
 */
export async function pdfPageThumbnail(page: PDFPageProxy, box: number = PDF_COVER_BOX): Promise<string> {
  try {
    const natural = page.getViewport({ scale: 1 });
    const scale = Math.min(box / natural.width, box / natural.height, 1);
    const viewport = page.getViewport({ scale });
    const canvas = platform().createCanvas(Math.max(1, Math.floor(viewport.width)), Math.max(1, Math.floor(viewport.height)));
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return "";
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    await page.render({ canvasContext: ctx, viewport }).promise;
    return canvas.toDataURL("image/jpeg", THUMBNAIL.quality);
  } catch {
    return "";
  }
}

/** Title, author, page count and (for files up to 80 MiB) the first page's thumbnail. */
export async function probePdfForImport(source: BookBytes): Promise<PdfProbe> {
  const probe: PdfProbe = { title: "", author: "", pageCount: 0, cover: "" };
  const size = sizeOf(source);
  if (!size) return probe;
  let doc: Awaited<ReturnType<typeof openPdfDocument>> | null = null;
  try {
    const head = source instanceof Blob ? new Uint8Array(await source.slice(0, 1024).arrayBuffer()) : (await readBytes(source)).subarray(0, 1024);
    if (!hasPdfHeader(head)) return probe;
    doc = await openPdfDocument(await readBytes(source));
    probe.pageCount = doc.numPages;
    const info = ((await doc.getMetadata().catch(() => null))?.info ?? {}) as { Title?: unknown; Author?: unknown };
    probe.title = typeof info.Title === "string" ? info.Title.trim() : "";
    probe.author = typeof info.Author === "string" ? info.Author.trim() : "";
    if (size <= PDF_COVER_MAX_BYTES) probe.cover = await pdfPageThumbnail(await doc.getPage(1));
  } catch {
    // an unreadable file: what was read so far stands
  } finally {
    await doc?.destroy().catch(() => {});
  }
  return probe;
}
