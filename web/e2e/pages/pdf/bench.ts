// The PDF benchmark, run inside the page: open → first page painted, fresh page-to-page renders at fit
// width, turns served from the render cache, the cache's peak bytes over a 50-page back-and-forth walk,
// and the reflow of the whole book.
import { PdfBook, PdfReflowBook } from "../../../formats/pdf/all";

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];
const round = (x: number) => Math.round(x * 10) / 10;

export interface PdfBenchResult {
  pages: number;
  firstPageMs: number;
  loadMs: number;
  /** The opening's steps, ms from its start: pdf.js and its worker ready, the document, page 1, the outline's entries, the first page painted, the outline's pages, the rest. */
  steps: string;
  turnMedianMs: number;
  turnP95Ms: number;
  cachedTurnMedianMs: number;
  cachedTurnP95Ms: number;
  peakCacheMiB: number;
  reflowMs: number;
  reflowPages: number;
}

/** `firstPageOnly` stops after the first page (a traced opening): the figures after it stay 0. */
export async function benchPdf(bytes: Uint8Array, width: number, dpr: number, firstPageOnly = false): Promise<PdfBenchResult> {
  performance.clearMarks();
  const t0 = performance.now();
  // as the reader opens it: the first page is drawn while the outline and the scanned test follow
  const book = await PdfBook.open(bytes);
  const loadMs = performance.now() - t0;
  const h = width / book.getAspect();
  await book.render(0, width, h, dpr);
  await new Promise(requestAnimationFrame);
  performance.mark("qm:pdf:painted");
  const firstPageMs = performance.now() - t0;
  await book.settled;
  const steps = ["qm:pdf:open", "qm:pdf:lib", "qm:pdf:document", "qm:pdf:page1", "qm:pdf:toc", "qm:pdf:painted", "qm:pdf:tocPages", "qm:pdf:loaded"]
    .map((n) => `${n.slice(7)} ${round((performance.getEntriesByName(n)[0]?.startTime ?? NaN) - t0)}`)
    .join(", ");
  if (firstPageOnly) {
    book.destroy();
    const none = { turnMedianMs: 0, turnP95Ms: 0, cachedTurnMedianMs: 0, cachedTurnP95Ms: 0, peakCacheMiB: 0, reflowMs: 0, reflowPages: 0 };
    return { pages: book.pageCount, firstPageMs: round(firstPageMs), loadMs: round(loadMs), steps, ...none };
  }

  const fresh: number[] = [];
  for (let p = 1; p <= 60; p++) {
    const s = performance.now();
    await book.render(p, width, h, dpr);
    fresh.push(performance.now() - s);
  }

  book.renderCache.peakBytes = 0;
  const cached: number[] = [];
  const walk = [...Array.from({ length: 50 }, (_, i) => 200 + i), ...Array.from({ length: 50 }, (_, i) => 249 - i)];
  for (const p of walk) await book.render(p, width, h, dpr);
  // turns between the two newest pages: always served from the cache
  for (let k = 0; k < 40; k++) {
    const s = performance.now();
    await book.render(200 + (k % 2), width, h, dpr);
    cached.push(performance.now() - s);
  }

  const r0 = performance.now();
  const reflow = new PdfReflowBook(book, "paper");
  await reflow.build();
  reflow.ensurePaginated(600, 860, { fontFamily: '"Noto Serif CJK SC", serif' });
  const reflowMs = performance.now() - r0;
  const result = {
    pages: book.pageCount,
    firstPageMs: round(firstPageMs),
    loadMs: round(loadMs),
    steps,
    turnMedianMs: round(median(fresh)),
    turnP95Ms: round(p95(fresh)),
    cachedTurnMedianMs: round(median(cached)),
    cachedTurnP95Ms: round(p95(cached)),
    peakCacheMiB: round(book.renderCache.peakBytes / 1048576),
    reflowMs: round(reflowMs),
    reflowPages: reflow.pageCount,
  };
  reflow.destroy();
  book.destroy();
  return result;
}
