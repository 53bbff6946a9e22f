// The PDF engine warmed while the shelf is idle: pdf.js and its worker are started, and a page of Type 3
// text as browsers print Chinese (warmUpSample) is opened, drawn and its text read, so that the first book
// opened finds the worker running and the code of parsing, font loading, drawing and text extraction
// already compiled on both sides, instead of paying for it between the click and its first page. The
// engine compiles its optimised code for a function only after that has run many times, and after one
// sample a printed book's first page still waited about 160 ms for its drawing instructions from the
// worker (60 ms once warm); a few more rounds, while the page stays idle, brought that to about 115.
import { platform } from "../platform";
import { openPdfDocument } from "./opener";
import { samplePdf } from "./warmUpSample";

/** How many times the sample runs through the engine, the page staying idle. */
export const WARM_ROUNDS = 4;

/**
 * Starts pdf.js and its worker and runs the sample through them, again while `idle` says the page has
 * nothing else to do (a book being opened then has the engine to itself); failures are of no consequence.
 */
export async function warmPdfEngine(idle: () => boolean = () => true): Promise<void> {
  for (let round = 0; round < WARM_ROUNDS && (round === 0 || idle()); round++) await runSample();
}

async function runSample(): Promise<void> {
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
