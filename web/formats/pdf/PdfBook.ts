// PDF files as fixed-layout book documents: pages are rendered by pdf.js into canvases (cached by byte size,
// optionally recoloured dark), and every page's text items become a text stream with geometry for hit tests,
// marks, search and quoting. A page is a block: `blockIdx` is the 0-based page, offsets index its stream.
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from "pdfjs-dist";
import { describeFileHeader, hasPdfHeader } from "../sniff";
import { findInText, searchKey } from "../flow/textOps";
import { LIMITS, canvasUnavailable } from "../messages";
import { perfMark } from "../perfMark";
import { platform } from "../platform";
import { afterFrames } from "../schedule";
import { readBytes, type BookBytes } from "../txt/TxtBook";
import {
  emptyMeta,
  type BlockRange,
  type BookFullText,
  type ChapterText,
  type DocumentMeta,
  type HitPoint,
  type LayoutOptions,
  type PageCanvas,
  type PagedDocument,
  type Rect,
  type SearchHit,
  type TocEntry,
} from "../types";
import { readAnnotations, type PdfAnnotation } from "./annotations";
import { SCANNED_ENOUGH_CHARS, pdfChapters, scannedSample } from "./bookText";
import { recolourDark } from "./dark";
import { PdfOpenError, notPdfMessage, openFailure } from "./errors";
import { buildPageGeom, geomRangeRects, hitTestGeom, plainText, type PdfPageGeom, type RawTextItem } from "./geometry";
import { openPdfDocument } from "./opener";
import { RenderCache } from "./renderCache";
import { paceRender } from "./renderPace";

const HEAD_BYTES = 1024;
const ASPECT_WORKERS = 12;
const DEFAULT_ASPECT = 0.707;
/**
 * When nothing renders or asks for them first, the information entries and the scanned test start this long
 * after opening; a render under way or ended then starts them once its page is on screen. While page 1's render is still to come
 * (its instructions started ahead and not yet taken over: a reader slow to lay its first page out) they wait
 * for it until `DETAILS_LATEST_MS`, since beside it they would hold that first page back.
 */
const DETAILS_AFTER_MS = 1500;
const DETAILS_LATEST_MS = 4000;
/**
 * How long pdf.js goes on reading a page's drawing instructions started ahead of its render, beyond its own
 * 100 ms, ms (at most 999).
 */
const INSTRUCTIONS_KEPT_MS = 900;
/**
 * A drawn page is taken to be on screen after this many animation frames, or at the latest after
 * `LIMITS.shownWait`: the caller still puts it there (in the reader, a layout and a paint).
 */
const SHOWN_FRAMES = 2;

interface PageSize {
  width: number;
  height: number;
}

/** A render under way for one page; a newer render of that page at another size or colour supersedes it. */
interface Flight {
  key: string;
  promise: Promise<PageCanvas>;
  task: RenderTask | null;
  next: Promise<PageCanvas> | null;
}

const isCancelled = (err: unknown) => (err as { name?: string } | null)?.name === "RenderingCancelledException";

export class PdfBook implements PagedDocument {
  readonly kind = "paged";
  readonly format = "pdf";
  readonly pageCount: number;
  meta: DocumentMeta = emptyMeta();
  toc: TocEntry[] = [];
  isScanned = false;
  /** Width ÷ height of page 1 at scale 1. */
  aspect = DEFAULT_ASPECT;
  /** Resolves once every page's size has been tried. */
  aspectReady: Promise<void> = Promise.resolve();
  /** Resolves once `meta`, `isScanned` and `toc`'s pages are final (at once after `load`; later after `open`). */
  settled: Promise<void> = Promise.resolve();
  private startDetails: () => void = () => {};
  private detailsKnown = false;
  readonly renderCache = new RenderCache<PageCanvas>();
  private readonly sizes = new Map<number, PageSize>();
  private readonly geoms = new Map<number, PdfPageGeom>();
  private readonly geomBuilds = new Map<number, Promise<PdfPageGeom>>();
  private readonly flights = new Map<number, Flight>();
  /** Renders under way. */
  private drawing = 0;
  /** Whether a page has been drawn: until then a render is the book's first page, nothing of it on screen. */
  private drawnOnce = false;
  /** Whether a render has ended: the details then start once its page is on screen (`draw`), not by the opening's timers. */
  private renderEnded = false;
  private destroyed = false;
  /** The page whose drawing instructions were started ahead of its render, until a render settles them. */
  private earlyPage: PDFPageProxy | null = null;

  private constructor(readonly doc: PDFDocumentProxy) {
    this.pageCount = doc.numPages;
  }

  /**
   * Opens the file and reads its outline with its pages, information entries and scanned state before
   * returning: the book is complete.
   */
  static async load(file: BookBytes): Promise<PdfBook> {
    const book = await PdfBook.open(file);
    await book.settle();
    return book;
  }

  /**
   * Opens the file and returns once its first page can be drawn and its outline's entries are read; the
   * worker starts on the first page's drawing meanwhile. The pages of the outline's entries, the information
   * entries and the scanned test follow (`settled`). They start once the first page drawn is on screen (the
   * worker's requests run side by side, and the text of six pages or the page lookups of a long outline
   * would hold that page back), when asked for, or shortly after the opening if nothing is rendering then,
   * whichever comes first; an entry's page asked for earlier is looked up alone (`TocEntry.pageLookup`).
   */
  static async open(file: BookBytes): Promise<PdfBook> {
    const bytes = await readBytes(file);
    if (!hasPdfHeader(bytes.subarray(0, HEAD_BYTES))) throw new PdfOpenError("not-pdf", notPdfMessage(describeFileHeader(bytes.subarray(0, HEAD_BYTES)), bytes.length));
    let doc: PDFDocumentProxy;
    try {
      perfMark("qm:pdf:open");
      doc = await openPdfDocument(bytes);
      perfMark("qm:pdf:document");
    } catch (err) {
      throw openFailure(err);
    }
    const book = new PdfBook(doc);
    try {
      // the outline's entries are wanted before the first layout: a reader that shows them beside the page
      // lays the page out narrower
      const toc = book.readOutline();
      const page1 = await doc.getPage(1);
      book.startInstructions(page1);
      const first = page1.getViewport({ scale: 1 });
      book.aspect = first.width / first.height;
      book.sizes.set(0, { width: first.width, height: first.height });
      perfMark("qm:pdf:page1");
      book.toc = await toc;
      perfMark("qm:pdf:toc");
    } catch (err) {
      book.destroy();
      throw err;
    }
    let start = () => {};
    const begun = new Promise<void>((resolve) => (start = resolve));
    book.startDetails = start;
    // a book closed before they start asks the worker, gone with it, for nothing
    book.settled = begun.then(async () => {
      if (!book.destroyed) await Promise.all([book.resolveToc(), book.readDetails()]);
    });
    book.aspectReady = book.settled.then(() => book.fillSizes());
    const idle = () => book.drawing === 0 && !book.renderEnded;
    setTimeout(() => idle() && !book.earlyPage && start(), DETAILS_AFTER_MS);
    setTimeout(() => idle() && start(), DETAILS_LATEST_MS);
    return book;
  }

  /**
   * Starts the worker on a page's drawing instructions ahead of its render: the worker is otherwise idle
   * while the outline is read and the reader lays the page out, and loading the page's fonts is most of its
   * drawing (browsers print Chinese text in Type 3 fonts, dozens to a page, shared with the pages after).
   * pdf.js keeps the instructions of a cancelled render coming for a while in case the page is rendered
   * again, and a render of the page then takes them over; else they stop and the fonts stay loaded.
   */
  private startInstructions(page: PDFPageProxy): void {
    if (this.cancelledRender(page, INSTRUCTIONS_KEPT_MS)) this.earlyPage = page;
  }

  /**
   * Settles the instructions started ahead: a render of their page takes them over; a render of another
   * page first (a book reopened further on) stops them shortly, as a render cancelled without delay does.
   */
  private settleInstructions(p: number): void {
    const early = this.earlyPage;
    this.earlyPage = null;
    if (early && early.pageNumber !== p + 1) this.cancelledRender(early, 0);
  }

  /** A render of `page` cancelled at once (pdf.js keeps its instructions for 100 ms + `keepMs`). */
  private cancelledRender(page: PDFPageProxy, keepMs: number): boolean {
    try {
      const ctx = platform().createCanvas(1, 1)?.getContext("2d") as CanvasRenderingContext2D | null | undefined;
      if (!ctx) return false;
      const task = page.render({ canvasContext: ctx, viewport: page.getViewport({ scale: 1 }) });
      task.promise.catch(() => {});
      task.cancel(keepMs);
      return true;
    } catch {
      return false;
    }
  }

  /** Starts reading the information entries and the scanned state (once), and waits for them. */
  settle(): Promise<void> {
    this.startDetails();
    return this.settled;
  }

  /** The information entries and the scanned test; each asks the worker on its own. */
  private async readDetails(): Promise<void> {
    const [meta, scanned] = await Promise.all([this.doc.getMetadata().catch(() => null), this.scannedTest()]);
    const info = (meta?.info ?? {}) as Record<string, unknown>;
    // the opener may have named an untitled book meanwhile
    const title = textOf(info.Title);
    const author = textOf(info.Author);
    if (title || !this.meta.title) this.meta.title = title;
    if (author || !this.meta.author) this.meta.author = author;
    this.isScanned = scanned;
    this.detailsKnown = true;
    perfMark("qm:pdf:loaded");
  }

  /** Every page's size at scale 1, 12 pages at a time; failures keep the default aspect. */
  private async fillSizes(): Promise<void> {
    let next = 0;
    const worker = async () => {
      while (next < this.pageCount && !this.destroyed) {
        const i = next++;
        try {
          const v = (await this.doc.getPage(i + 1)).getViewport({ scale: 1 });
          this.sizes.set(i, { width: v.width, height: v.height });
        } catch {
          // this page keeps the default aspect
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(ASPECT_WORKERS, this.pageCount) }, worker));
  }

  private async scannedTest(): Promise<boolean> {
    let text = "";
    try {
      for (const p of scannedSample(this.pageCount)) {
        text += await this.extractText(p);
        if (text.trim().length > SCANNED_ENOUGH_CHARS) break;
      }
    } catch {
      return false;
    }
    return text.trim() === "";
  }

  getAspect(): number {
    return this.getPageAspect(0);
  }

  getPageAspect(page: number): number {
    const s = this.sizes.get(page);
    return s ? s.width / s.height : this.aspect;
  }

  /** The page's size at scale 1, when known. */
  pageSize(page: number): PageSize | null {
    return this.sizes.get(page) ?? null;
  }

  /** The outline's entries, their pages still to be looked up (`TocEntry.pageLookup`); none when it cannot be read. */
  private async readOutline(): Promise<TocEntry[]> {
    type OutlineItem = { title: string; dest: string | unknown[] | null; items: OutlineItem[] };
    const entry = (item: OutlineItem): TocEntry => {
      let page: Promise<number> | null = null;
      return { title: item.title, page: 0, children: (item.items ?? []).map(entry), pageLookup: () => (page ??= this.destinationPage(item.dest)) };
    };
    try {
      const outline = (await this.doc.getOutline()) as OutlineItem[] | null;
      return outline ? outline.map(entry) : [];
    } catch {
      return [];
    }
  }

  /** Looks every outline entry's page up (those asked for already are not asked again) and puts them in `toc`. */
  private async resolveToc(): Promise<void> {
    const resolve = async (e: TocEntry): Promise<TocEntry> => {
      const [page, children] = await Promise.all([e.pageLookup ? e.pageLookup() : e.page, Promise.all(e.children.map(resolve))]);
      return { title: e.title, page, children };
    };
    this.toc = await Promise.all(this.toc.map(resolve));
    perfMark("qm:pdf:tocPages");
  }

  /** 1-based page of an outline destination; 0 when it cannot be resolved. */
  private async destinationPage(dest: string | unknown[] | null): Promise<number> {
    try {
      const explicit = typeof dest === "string" ? await this.doc.getDestination(dest) : dest;
      const target = Array.isArray(explicit) ? explicit[0] : null;
      if (Number.isInteger(target)) return (target as number) + 1;
      if (!target || typeof target !== "object") return 0;
      return (await this.doc.getPageIndex(target as { num: number; gen: number })) + 1;
    } catch {
      return 0;
    }
  }

  /** The page's text geometry, built once and kept. */
  getPageGeom(page: number): Promise<PdfPageGeom> {
    const known = this.geoms.get(page);
    if (known) return Promise.resolve(known);
    let build = this.geomBuilds.get(page);
    if (!build) {
      build = (async () => {
        const pg = await this.doc.getPage(page + 1);
        const [x0, y0, x1, y1] = pg.view;
        const content = await pg.getTextContent();
        // page units with the page box's corner as origin
        const raw = (content.items as RawTextItem[]).map((it) =>
          it.transform ? { ...it, transform: [...it.transform.slice(0, 4), it.transform[4] - x0, it.transform[5] - y0] } : it,
        );
        const geom = buildPageGeom(raw, x1 - x0, y1 - y0);
        if (!this.destroyed) this.geoms.set(page, geom);
        return geom;
      })();
      this.geomBuilds.set(page, build);
      build.then(
        () => this.geomBuilds.delete(page),
        () => this.geomBuilds.delete(page),
      );
    }
    return build;
  }

  /** The page's plain text (spaces between items, none between Chinese characters). */
  async extractText(page: number): Promise<string> {
    return plainText((await this.getPageGeom(page)).items.map((it) => it.str));
  }

  render(page: number, w: number, h: number, dpr: number, options?: LayoutOptions): Promise<PageCanvas> {
    const p = Math.max(0, Math.min(this.pageCount - 1, Math.floor(page)));
    const dark = !!options?.pdfDark && !this.isScanned;
    const key = [p, Math.round(w), Math.round(h), dpr, dark ? "d" : "l"].join("|");
    const hit = this.renderCache.get(key);
    if (hit) return Promise.resolve(hit);
    this.settleInstructions(p);
    const before = this.flights.get(p);
    if (before?.key === key) return before.promise;
    const flight: Flight = { key, promise: Promise.resolve(null as unknown as PageCanvas), task: null, next: null };
    flight.promise = this.draw(p, w, h, dpr, dark, key, flight);
    if (before) {
      // a superseded render stops and hands its caller the newer picture
      before.next = flight.promise;
      before.task?.cancel();
    }
    this.flights.set(p, flight);
    const done = () => {
      if (this.flights.get(p) === flight) this.flights.delete(p);
    };
    flight.promise.then(done, done);
    return flight.promise;
  }

  private async draw(p: number, w: number, h: number, dpr: number, dark: boolean, key: string, flight: Flight): Promise<PageCanvas> {
    this.drawing++;
    try {
      return await this.drawPage(p, w, h, dpr, dark, key, flight);
    } finally {
      this.drawing--;
      this.renderEnded = true;
      // The worker is free of this page's drawing: the information entries and the scanned test, and the
      // page's text geometry (hit tests and marks), follow it once it is on screen instead of holding it
      // back (their replies keep tasks coming, and WebKitGTK paints no frame while they do).
      afterFrames(
        () => {
          this.startDetails();
          if (!this.geoms.has(p) && !this.destroyed) this.getPageGeom(p).catch(() => {});
        },
        SHOWN_FRAMES,
        LIMITS.shownWait,
      );
    }
  }

  private async drawPage(p: number, w: number, h: number, dpr: number, dark: boolean, key: string, flight: Flight): Promise<PageCanvas> {
    try {
      const pg = await this.doc.getPage(p + 1);
      if (flight.next) return flight.next;
      const base = pg.getViewport({ scale: 1 });
      const scale = Math.min(w / base.width, h / base.height);
      const viewport = pg.getViewport({ scale: scale * dpr });
      const canvas = platform().createCanvas(Math.max(1, Math.floor(viewport.width)), Math.max(1, Math.floor(viewport.height)));
      const ctx = canvas?.getContext("2d", dark ? { willReadFrequently: true } : undefined) as CanvasRenderingContext2D | null;
      if (!canvas || !ctx) throw new Error(canvasUnavailable);
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      flight.task = pg.render({ canvasContext: ctx, viewport });
      paceRender(flight.task, !this.drawnOnce);
      await flight.task.promise;
      this.drawnOnce = true;
      // a scanned page is never recoloured; whether the book is scanned may still be under way
      if (dark && !this.detailsKnown) {
        this.startDetails();
        await this.settled;
      }
      if (dark && !this.isScanned) {
        try {
          const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
          recolourDark(pixels.data);
          ctx.putImageData(pixels, 0, 0);
        } catch {
          // the page stays light
        }
      }
      if (!this.destroyed) this.renderCache.put(key, canvas);
      return canvas;
    } catch (err) {
      if (flight.next && isCancelled(err)) return flight.next;
      throw err;
    }
  }

  hitTest(page: number, w: number, _h: number, x: number, y: number): HitPoint | null {
    const geom = this.geoms.get(page);
    return geom ? hitTestGeom(geom, page, w / geom.baseW, x, y) : null;
  }

  markRects(page: number, w: number, _h: number, range: BlockRange): Rect[] {
    const geom = this.geoms.get(page);
    if (!geom || range.blockIdx !== page) return [];
    return geomRangeRects(geom, range, w / geom.baseW);
  }

  textOfRange(range: BlockRange): string {
    return this.geoms.get(range.blockIdx)?.stream.slice(range.start, range.end) ?? "";
  }

  pageOfMark(range: BlockRange): number {
    return range.blockIdx;
  }

  /** Stops between pages once `signal` is aborted (a superseded search), with the hits found so far. */
  async search(query: string, signal?: AbortSignal): Promise<SearchHit[]> {
    const q = searchKey(query);
    const hits: SearchHit[] = [];
    if (!q) return hits;
    for (let p = 0; p < this.pageCount && hits.length < LIMITS.searchHits; p++) {
      if (signal?.aborted || this.destroyed) break;
      let geom: PdfPageGeom;
      try {
        geom = await this.getPageGeom(p);
      } catch {
        continue;
      }
      for (const f of findInText(geom.stream, q, LIMITS.searchHits - hits.length))
        hits.push({ page: p, blockIdx: p, start: f.start, end: f.start + q.length, snippet: f.snippet });
    }
    return hits;
  }

  /** The read annotations of one page; a page whose annotations cannot be read has none. */
  async getAnnotations(page: number): Promise<PdfAnnotation[]> {
    try {
      const pg = await this.doc.getPage(page + 1);
      const viewport = pg.getViewport({ scale: 1 });
      return readAnnotations(await pg.getAnnotations(), page, viewport);
    } catch {
      return [];
    }
  }

  /** Every page's read annotations in page order; `onProgress` after each page, a yield after every fourth. */
  async scanAnnotations(onProgress?: (done: number, total: number) => void): Promise<PdfAnnotation[]> {
    const out: PdfAnnotation[] = [];
    for (let p = 0; p < this.pageCount && !this.destroyed; p++) {
      out.push(...(await this.getAnnotations(p)));
      onProgress?.(p + 1, this.pageCount);
      if (p % 4 === 3) await platform().yieldToEventLoop();
    }
    return out;
  }

  async fullText(maxChars: number = LIMITS.fullTextChars): Promise<BookFullText> {
    await this.settle();
    if (this.isScanned) return { text: "", truncated: false, chapters: [] };
    const chapters = pdfChapters(this.toc, this.pageCount);
    const out: ChapterText[] = [];
    let book = "";
    let budget = maxChars;
    for (let k = 0; k < chapters.length && budget > 0; k++) {
      const c = chapters[k];
      const end = k + 1 < chapters.length ? chapters[k + 1].page : this.pageCount;
      const texts: string[] = [];
      for (let p = c.page; p < end; p++) {
        try {
          texts.push(await this.extractText(p));
        } catch {
          // a page that cannot be read is left out
        }
        if (p % 5 === 0) await platform().yieldToEventLoop();
      }
      const text = texts.join("\n").trim();
      out.push({ title: c.title, level: c.level, blockIdx: c.page, text });
      book += text + "\n\n";
      budget -= text.length;
    }
    return { text: book.slice(0, maxChars), truncated: book.length > maxChars, chapters: out.filter((c) => c.text) };
  }

  destroy(): void {
    this.destroyed = true;
    for (const f of this.flights.values()) f.task?.cancel();
    this.flights.clear();
    this.renderCache.clear();
    this.geoms.clear();
    void this.doc.destroy();
  }
}

const textOf = (v: unknown): string => (v === undefined || v === null ? "" : String(v).trim());
