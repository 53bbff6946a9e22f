// The base of every reflowable book: lays its blocks out for any page box and type settings, the first
// pages at once and the rest in idle slices, keeps the two latest complete layouts, and answers the
// reader's questions about pages, positions and text.
import { layoutKey } from "../layoutKey";
import { LIMITS, canvasUnavailable } from "../messages";
import { layoutHitTest, layoutRangeRects, layoutSpanRects } from "../paginate/geometry";
import type { PageLayout, PaginateOptions, PaginateResult } from "../paginate/layout";
import { renderFlowPage } from "../paginate/painter";
import { paginateAll, paginateBlocks, type PaginateJob } from "../paginate/paginator";
import { platform } from "../platform";
import { runInSlices } from "../schedule";
import {
  LAYOUT_DEFAULTS,
  emptyMeta,
  type BlockRange,
  type BookBlock,
  type BookDocument,
  type BookFullText,
  type DocumentMeta,
  type HitPoint,
  type LayoutOptions,
  type LineAnchor,
  type PageCanvas,
  type Rect,
  type SearchHit,
  type SelectionSpan,
  type TocEntry,
  type TocNode,
} from "../types";
import type { FlowContent } from "./content";
import { flattenRawToc, fullTextOf, searchBlocks, segmentsOfSpan, textOfRange, textOfSpan } from "./textOps";

interface Resolved {
  fontSize: number;
  lineHeight: number;
  fontFamily: string;
  theme: string;
  paraSpacing: number;
  firstIndentEm: number;
  margin: number | undefined;
}

/** Horizontal page padding from the margin option and the viewport width. */
export function pagePadding(margin: number | undefined, viewportWidth: number): number {
  if (margin === undefined || margin === null || !Number.isFinite(margin)) return LAYOUT_DEFAULTS.margin;
  const m = Math.round(margin);
  return viewportWidth <= 820 ? Math.max(12, Math.min(28, m)) : Math.max(12, m);
}

const isPromiseLike = (v: unknown): v is PromiseLike<unknown> => typeof (v as PromiseLike<unknown> | null)?.then === "function";

export class FlowBook implements BookDocument {
  blocks: BookBlock[] = [];
  rawToc: TocNode[] = [];
  meta: DocumentMeta = emptyMeta();
  pages: PageLayout[] = [];
  blockStartPage: number[] = [];
  pageCount = 0;
  toc: TocEntry[] = [];
  key = "";
  partial = false;
  /**
   * The current layout is provisional: made from `provisionalFrom` on around a reader's place after a
   * layout change, while the whole book is laid out behind it (it is partial too). Its page indices are
   * its own; the complete layout replaces it and the reader finds its place again with `pageAt`.
   */
  provisional = false;
  private provisionalFrom = 0;
  private provisionalAnchor = 0;
  bgJob: PaginateJob | null = null;
  /** The key the background job lays out, and everyone waiting for it to land. */
  private bgKey = "";
  private bgWaiting: (() => void)[] = [];
  readonly layoutCache = new Map<string, PaginateResult>();
  lastFontFamily: string = LAYOUT_DEFAULTS.fontFamily;

  /** Content still being appended to `blocks` and `rawToc` (a large plain-text book), step by step. */
  private pendingContent: Iterator<unknown> | null = null;
  /** What the content still being built waits for (the rest of its file, still being read), once a step said so. */
  private contentWait: PromiseLike<unknown> | null = null;

  /** The encoding the book's text was decoded with (text formats), and the cover picture, from the content. */
  encoding?: string;
  cover: Blob | null = null;
  /** Settles when the book's file changed while it was read in parts. */
  changed?: Promise<void>;

  constructor(readonly defaultTheme: string = LAYOUT_DEFAULTS.theme) {}

  /** The book of a loader's content (every loader creates its book with the theme "paper"). */
  static fromContent(content: FlowContent, defaultTheme = "paper"): FlowBook {
    const book = new FlowBook(defaultTheme);
    book.setContent(content.blocks, content.rawToc, content.rest);
    book.meta = { ...emptyMeta(), ...content.meta };
    book.encoding = content.encoding;
    book.cover = content.cover ?? null;
    book.changed = content.changed;
    return book;
  }

  setContent(blocks: BookBlock[], rawToc: TocNode[], rest?: Iterator<unknown>): void {
    this.blocks = blocks;
    this.rawToc = rawToc;
    this.pendingContent = rest ?? null;
    // the contents are there before the first layout (a reader showing them beside the page lays it out at
    // its final width); their pages follow with each layout
    this.finalizeToc();
  }

  /**
   * Finishes content still being built. The first pages may be laid out from the blocks built so far;
   * everything that needs the whole book (a complete layout, search, text, the block list) calls this.
   * False while the rest of the book's file is still being read: what is built so far stands, and
   * `completeContent` waits for the rest.
   */
  ensureContent(): boolean {
    return this.advanceContent(() => false);
  }

  /**
   * Builds content until `stop` says so; true when the content is complete. False too when a step waits
   * for its source (the rest of the file is still being read): `contentWait` settles when it may go on.
   */
  private advanceContent(stop: () => boolean): boolean {
    this.contentWait = null;
    while (this.pendingContent && !stop()) {
      const step = this.pendingContent.next();
      if (step.done) this.pendingContent = null;
      else if (isPromiseLike(step.value)) {
        this.contentWait = step.value;
        return false;
      }
    }
    return !this.pendingContent;
  }

  /** The whole content, built once its source is all read (search and the full text need the whole book). */
  async completeContent(): Promise<void> {
    while (!this.ensureContent()) await this.contentWait;
  }

  getBlocks(): BookBlock[] {
    this.ensureContent();
    return this.blocks.slice();
  }

  private resolve(o?: LayoutOptions): Resolved {
    const d = LAYOUT_DEFAULTS;
    return {
      fontSize: o?.fontSize ?? d.fontSize,
      lineHeight: o?.lineHeight ?? d.lineHeight,
      fontFamily: o?.fontFamily ?? d.fontFamily,
      theme: o?.theme ?? this.defaultTheme,
      paraSpacing: o?.paraSpacing ?? d.paraSpacing,
      firstIndentEm: o?.firstIndentEm ?? d.firstIndentEm,
      margin: o?.margin,
    };
  }

  private keyOf(o: Resolved, w: number, h: number): string {
    return layoutKey({ w, h, options: o, padding: pagePadding(o.margin, platform().viewportWidth()), title: this.meta.title });
  }

  layoutKey(options: LayoutOptions | undefined, w: number, h: number): string {
    return this.keyOf(this.resolve(options), w, h);
  }

  private paginateOptions(o: Resolved, w: number, h: number, untilPage?: number): PaginateOptions {
    // The key holds the box rounded, so the layout is made for the rounded box: one key, one layout.
    return {
      w: Math.round(w),
      h: Math.round(h),
      fontSize: o.fontSize,
      lineHeight: o.lineHeight,
      fontFamily: o.fontFamily,
      paddingX: pagePadding(o.margin, platform().viewportWidth()),
      paraSpacing: o.paraSpacing,
      firstIndentEm: o.firstIndentEm,
      bookTitle: this.meta.title,
      untilPage,
    };
  }

  private apply(r: PaginateResult): void {
    this.pages = r.pages;
    this.blockStartPage = r.blockStartPage;
    this.pageCount = r.pages.length;
    this.finalizeToc();
  }

  private cachePut(key: string, r: PaginateResult): void {
    if (!this.layoutCache.has(key) && this.layoutCache.size >= LIMITS.layoutCache) {
      this.layoutCache.delete(this.layoutCache.keys().next().value!);
    }
    this.layoutCache.set(key, r);
  }

  /** Makes the layout for these options and box current; with a page limit it may stop short (partial). */
  paginateWith(options: LayoutOptions | undefined, w: number, h: number, pageLimit?: number): void {
    const o = this.resolve(options);
    const key = this.keyOf(o, w, h);
    if (key === this.key && this.pages.length && !this.partial) return;
    // while the file is still being read no layout is whole: the built blocks are laid out, and the rest behind them
    const reading = pageLimit === undefined && !this.ensureContent();
    if (reading && key === this.key && this.pages.length) return;
    this.bgJob = null;
    this.key = key;
    this.lastFontFamily = o.fontFamily;
    this.provisional = false;
    const cached = this.layoutCache.get(key);
    if (cached) {
      this.apply(cached);
      this.partial = false;
      this.landed(key);
      return;
    }
    const result = paginateAll(this.blocks, this.paginateOptions(o, w, h, pageLimit));
    this.apply(result);
    if (pageLimit === undefined && !reading) {
      this.cachePut(key, result);
      this.partial = false;
      this.landed(key);
    } else this.partial = true;
    if (reading) this.scheduleFull(options, w, h);
  }

  /**
   * The first pages of a book still being built: laid out from the blocks built so far, building a step
   * more and laying out again while they fall short of `pages` (the rest of the file may still be read).
   */
  private layFirstPages(options: LayoutOptions | undefined, w: number, h: number, pages: number): void {
    this.paginateWith(options, w, h, pages);
    while (this.partial && this.pageCount < pages && this.pendingContent) {
      let steps = 0;
      this.advanceContent(() => steps++ > 0);
      if (this.contentWait) return;
      this.paginateWith(options, w, h, pages);
    }
  }

  /** The layout of `key` is complete: whoever waited for its background job hears of it now. */
  private landed(key: string): void {
    const waiting = this.bgKey === key ? this.bgWaiting : [];
    this.bgWaiting = [];
    for (const done of waiting) done();
  }

  /** Lays the whole book out in idle slices (timer slices where the platform has no idle callback). */
  scheduleFull(options: LayoutOptions | undefined, w: number, h: number, onComplete?: () => void): void {
    const o = this.resolve(options);
    const key = this.keyOf(o, w, h);
    if (this.bgJob) {
      // a second caller of the same layout (a view drawn again before it lands) hears of it too
      if (onComplete && this.bgKey === key) this.bgWaiting.push(onComplete);
      return;
    }
    this.bgKey = key;
    this.bgWaiting = onComplete ? [onComplete] : [];
    // The job first finishes any content still being built, then lays the whole book out.
    let layout: PaginateJob | null = null;
    const job: PaginateJob = {
      run: (shouldYield = () => false) => {
        if (!this.advanceContent(shouldYield)) return null;
        layout ??= paginateBlocks(this.blocks, this.paginateOptions(o, w, h));
        return layout.run(shouldYield);
      },
      get done() {
        return layout?.done ?? false;
      },
      get pagesClosed() {
        return layout?.pagesClosed ?? 0;
      },
    };
    this.bgJob = job;
    const live = () => this.bgJob === job;
    const step = (shouldYield: () => boolean): boolean | PromiseLike<unknown> => {
      const result = job.run(shouldYield);
      // the content may wait for the rest of its file: the slices go on once it is read
      if (!result) return this.contentWait ?? false;
      this.bgJob = null;
      if (this.key !== key) return true;
      this.apply(result);
      this.partial = false;
      this.provisional = false;
      this.cachePut(key, result);
      this.landed(key);
      return true;
    };
    runInSlices(step, live);
  }

  /**
   * Makes the layout for these options and box current without blocking on a long book, keeping the
   * reader's place: a cached layout, or the whole of a small book, at once (the place's page is then
   * `pageOfLine`'s); otherwise, when a layout exists and the place is known, a provisional layout of the
   * pages around the place (a few blocks before it to three pages after it), while the whole book is laid
   * out in the background; `onComplete` is called when it lands. Returns the place's page in the layout
   * made current (`pageAt` in a provisional one).
   */
  layoutAround(place: LineAnchor | null, options: LayoutOptions | undefined, w: number, h: number, onComplete?: () => void): number {
    // a layout without a known place (a relayout before the reader found its line) keeps the book's start
    const anchor = place ?? (this.pages.length ? { blockIdx: 0, offset: 0 } : null);
    const o = this.resolve(options);
    const key = this.keyOf(o, w, h);
    if (key === this.key && this.pages.length) {
      // the layout being made already: the caller waits for the same background job
      if (this.partial && onComplete) this.scheduleFull(options, w, h, onComplete);
      return anchor ? this.pageAt(anchor) : 0;
    }
    if (!anchor || !this.pages.length || this.layoutCache.has(key) || anchor.blockIdx >= this.blocks.length || !this.isLarge()) {
      // a cached layout, or a book small enough to lay out within a frame: at once, as `render` would
      if (this.pages.length || this.layoutCache.has(key)) this.paginateWith(options, w, h);
      else {
        this.layFirstPages(options, w, h, LIMITS.firstLayoutPages);
        if (this.partial) this.scheduleFull(options, w, h, onComplete);
      }
      return anchor ? this.pageOfLine(anchor) : 0;
    }
    this.bgJob = null;
    this.key = key;
    this.lastFontFamily = o.fontFamily;
    this.provisionalFrom = this.blockBefore(anchor.blockIdx);
    this.provisionalAnchor = anchor.blockIdx;
    this.layProvisional(o, w, h, LIMITS.provisionalPages);
    this.scheduleFull(options, w, h, onComplete);
    return this.pageAt(anchor);
  }

  /** Lays the provisional layout out further, to two pages past `page`, keeping the background job. */
  private extendProvisional(o: Resolved, w: number, h: number, page: number): void {
    const anchorPage = this.blockStartPage[this.provisionalAnchor] ?? 0;
    this.layProvisional(o, w, h, page - anchorPage + 3);
  }

  private layProvisional(o: Resolved, w: number, h: number, pagesFromAnchor: number): void {
    const result = paginateAll(this.blocks, {
      ...this.paginateOptions(o, w, h, pagesFromAnchor),
      fromBlock: this.provisionalFrom,
      countFromBlock: this.provisionalAnchor,
    });
    this.apply(result);
    this.partial = true;
    this.provisional = true;
  }

  /** Whether laying the whole book out at once would take longer than a frame (or the book is still being built). */
  private isLarge(): boolean {
    if (this.pendingContent) return true;
    let chars = 0;
    for (const b of this.blocks) if ((chars += b.type === "img" ? 200 : b.text.length) > LIMITS.provisionalAbove) return true;
    return false;
  }

  /** A block a little before `block`, so a reader can turn back a few pages in a provisional layout. */
  private blockBefore(block: number): number {
    let b = block;
    let chars = 0;
    while (b > 0 && chars < LIMITS.provisionalCharsBefore) {
      const prev = this.blocks[b - 1];
      chars += prev.type === "img" ? 200 : prev.text.length;
      if (chars > LIMITS.provisionalCharsBefore && b < block) break;
      b--;
    }
    return b;
  }

  /** The page holding a position: the page of the last line of its block that starts at or before it. */
  pageAt(anchor: LineAnchor): number {
    const start = this.blockStartPage[anchor.blockIdx];
    let found: number | null = null;
    for (let p = Math.max(0, start ?? 0); p < this.pages.length; p++) {
      const lines = this.pages[p].lines;
      if (lines.length && lines[0].block > anchor.blockIdx) break;
      for (const l of lines) if (l.block === anchor.blockIdx && l.start <= anchor.offset) found = p;
    }
    return found ?? this.pageOfLine(anchor);
  }

  finalizeToc(): void {
    const entry = (n: TocNode): TocEntry => {
      const start = n.blockIndex >= 0 && n.blockIndex < this.blockStartPage.length ? this.blockStartPage[n.blockIndex] : undefined;
      return { title: n.title, page: start === undefined ? 1 : start + 1, children: n.children.map(entry) };
    };
    this.toc = this.rawToc.map(entry);
  }

  async render(
    page: number,
    width: number,
    height: number,
    dpr: number,
    options?: LayoutOptions,
    onLayoutComplete?: () => void,
  ): Promise<PageCanvas> {
    const o = this.resolve(options);
    const key = this.keyOf(o, width, height);
    if (!this.pages.length) {
      this.layFirstPages(options, width, height, Math.max(page + 2, LIMITS.firstLayoutPages));
      if (this.partial) this.scheduleFull(options, width, height, onLayoutComplete);
    } else if (this.key !== key) this.paginateWith(options, width, height);
    else if (this.partial && onLayoutComplete) this.scheduleFull(options, width, height, onLayoutComplete);
    if (page >= this.pageCount && this.provisional) this.extendProvisional(o, width, height, page);
    if (page >= this.pageCount) this.paginateWith(options, width, height);
    if (!this.pages.length) {
      const c = platform().createCanvas(Math.max(1, Math.round(width * dpr)), Math.max(1, Math.round(height * dpr)));
      if (!c) throw new Error(canvasUnavailable);
      return c;
    }
    const index = Math.max(0, Math.min(this.pages.length - 1, Math.floor(page)));
    return renderFlowPage(this.pages[index], {
      w: width,
      h: height,
      theme: o.theme,
      fontFamily: o.fontFamily,
      dpr,
      // a provisional layout's page numbers are not the book's: none is painted until the layout is complete;
      // a partial layout's count is not the book's: the page number stands alone until the layout is complete
      pageNo: this.provisional ? undefined : index + 1,
      total: this.partial ? undefined : this.pageCount,
    });
  }

  /**
   * The layout a geometric question needs: the current one when it has this key and holds the page
   * (a partial layout keeps filling in the background), else a complete one made at once.
   */
  private layoutFor(page: number, options: LayoutOptions | undefined, w: number, h: number): PageLayout | null {
    const o = this.resolve(options);
    if (this.key !== this.keyOf(o, w, h) || !this.pages.length || (this.partial && page >= this.pageCount)) this.paginateWith(options, w, h);
    return this.pages[page] ?? null;
  }

  hitTest(page: number, w: number, h: number, x: number, y: number, options?: LayoutOptions): HitPoint | null {
    const p = this.layoutFor(page, options, w, h);
    return p ? layoutHitTest(p, x, y, this.resolve(options).fontFamily) : null;
  }

  markRects(page: number, w: number, h: number, range: BlockRange, options?: LayoutOptions): Rect[] {
    const p = this.layoutFor(page, options, w, h);
    return p ? layoutRangeRects(p, range, this.resolve(options).fontFamily) : [];
  }

  spanRects(page: number, w: number, h: number, span: SelectionSpan, options?: LayoutOptions): Rect[] {
    const p = this.layoutFor(page, options, w, h);
    return p ? layoutSpanRects(p, span, this.resolve(options).fontFamily) : [];
  }

  pageOfMark(range: BlockRange): number {
    const start = this.blockStartPage[range.blockIdx];
    // Lines of a block never stand before its start page, so the scan begins there.
    for (let p = start ?? 0; p < this.pages.length; p++) {
      const lines = this.pages[p].lines;
      if (lines.length && lines[0].block > range.blockIdx) break;
      if (layoutRangeRects(this.pages[p], range, this.lastFontFamily).length) return p;
    }
    return start ?? 0;
  }

  pageOfBlock(block: number): number {
    return this.blockStartPage[block] ?? 0;
  }

  lineAtPage(page: number): LineAnchor | null {
    const line = this.pages[page]?.lines[0];
    return line ? { blockIdx: line.block, offset: line.start } : null;
  }

  pageOfLine(anchor: LineAnchor): number {
    const start = this.blockStartPage[anchor.blockIdx];
    for (let p = start ?? 0; p < this.pages.length; p++) {
      for (const l of this.pages[p].lines) if (l.block === anchor.blockIdx && l.start === anchor.offset) return p;
      const lines = this.pages[p].lines;
      if (lines.length && lines[0].block > anchor.blockIdx) break;
    }
    return start ?? 0;
  }

  textOfRange(range: BlockRange): string {
    this.ensureContent();
    return textOfRange(this.blocks, range);
  }

  textOfSpan(span: SelectionSpan): string {
    this.ensureContent();
    return textOfSpan(this.blocks, span);
  }

  segmentsOfSpan(span: SelectionSpan): BlockRange[] {
    this.ensureContent();
    return segmentsOfSpan(this.blocks, span);
  }

  async search(query: string): Promise<SearchHit[]> {
    await this.completeContent();
    return searchBlocks(this.blocks, query, (b) => this.blockStartPage[b] ?? 0);
  }

  async fullText(maxChars: number = LIMITS.fullTextChars): Promise<BookFullText> {
    await this.completeContent();
    return fullTextOf(this.blocks, this.rawToc, maxChars);
  }

  tocBlockIndexes(): { title: string; blockIdx: number }[] {
    this.ensureContent();
    return flattenRawToc(this.rawToc);
  }

  destroy(): void {
    this.pages = [];
    this.blocks = [];
    this.blockStartPage = [];
    this.pageCount = 0;
    this.partial = false;
    this.provisional = false;
    this.bgJob = null;
    this.bgWaiting = [];
    this.pendingContent = null;
    this.contentWait = null;
    this.layoutCache.clear();
  }
}
