// Is a PDF a scan without a text layer? A look at its first pages: almost no text, and a picture.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { openPdfDocument, pdfRuntime } from "../formats/pdf/opener";
import { SCAN_SAMPLE_PAGES, SCAN_TEXT_CHARS } from "./messages";

export interface PdfScanProbe {
  pages: number;
  /** Characters other than white space on the sampled pages (UTF-16 code units). */
  textChars: number;
  scanned: boolean;
}

// pdf.js 4.10 paints JPEGs through paintImageXObject; older names are taken only where the table has them.
const IMAGE_OPS = ["paintImageXObject", "paintJpegXObject", "paintInlineImageXObject", "paintImageXObjectRepeat", "paintInlineImageXObjectGroup"];

function imageOperators(ops: Record<string, number>): Set<number> {
  return new Set(IMAGE_OPS.flatMap((name) => (typeof ops[name] === "number" ? [ops[name]] : [])));
}

async function toBytes(src: Blob | Uint8Array): Promise<Uint8Array> {
  return src instanceof Uint8Array ? src : new Uint8Array(await src.arrayBuffer());
}

/** Throws when pdf.js cannot open the PDF. */
export async function probePdfScanned(src: Blob | Uint8Array): Promise<PdfScanProbe> {
  const pdfjs = await pdfRuntime().lib();
  const paintsImage = imageOperators(pdfjs.OPS as unknown as Record<string, number>);
  let doc: PDFDocumentProxy | null = null;
  try {
    doc = await openPdfDocument(await toBytes(src));
    const pages = doc.numPages;
    let textChars = 0;
    let image = false;
    for (let n = 1; n <= Math.min(SCAN_SAMPLE_PAGES, pages); n++) {
      const page = await doc.getPage(n);
      const content = await page.getTextContent();
      const text = content.items.map((item) => ("str" in item ? item.str : "")).join("");
      textChars += text.replace(/\s/g, "").length;
      if (!image) {
        const list = await page.getOperatorList();
        image = list.fnArray.some((fn) => paintsImage.has(fn));
      }
      page.cleanup();
    }
    return { pages, textChars, scanned: textChars < SCAN_TEXT_CHARS && image };
  } finally {
    await doc?.destroy();
  }
}

/** Never throws: a PDF that cannot be read counts as not scanned, with 0 pages. */
export async function checkPdfScanned(src: Blob | Uint8Array): Promise<{ pages: number; scanned: boolean }> {
  try {
    const { pages, scanned } = await probePdfScanned(src);
    return { pages, scanned };
  } catch {
    return { pages: 0, scanned: false };
  }
}
