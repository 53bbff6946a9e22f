// The PDF engine warmed while the shelf is idle: pdf.js and its worker are started, and a page of Type 3
// text as browsers print Chinese (warmUpSample) is opened, drawn and its text read, so that the first book
// opened finds the worker running and the code of parsing, font loading, drawing and text extraction
// already compiled on both sides, instead of paying for it between the click and its first page.
import { platform } from "../platform";
import { openPdfDocument } from "./opener";
import { samplePdf } from "./warmUpSample";

/** Starts pdf.js and its worker and runs the sample through them; failures are of no consequence. */
export async function warmPdfEngine(): Promise<void> {
  try {
    const doc = await openPdfDocument(samplePdf().bytes);
    try {
      const page = await doc.getPage(1);
      const viewport = page.getViewport({ scale: 1 });
      const canvas = platform().createCanvas(Math.ceil(viewport.width), Math.ceil(viewport.height));
      const ctx = canvas?.getContext("2d") as CanvasRenderingContext2D | null | undefined;
      if (ctx) await page.render({ canvasContext: ctx, viewport }).promise;
      await page.getTextContent();
    } finally {
      await doc.destroy();
    }
  } catch {
    // the first book pays for it
  }
}
