// A PDF read as reflowed text: every page's text items in reading order make one paragraph, laid out in the
// reader's type and theme. Positions never leave the PDF's terms (block = PDF page, offsets into that page's
// text stream), so marks, progress and search hits stay valid in the page view and across layouts.
import { findInText, searchKey } from "../../flow/textOps";
import { LIMITS, WHOLE_BOOK_CHAPTER, canvasUnavailable } from "../../messages";
import { layoutHitTest, layoutRangeRects } from "../../paginate/geometry";
import type { PageLayout } from "../../paginate/layout";
import { renderFlowPage } from "../../paginate/painter";
import { paginateAll } from "../../paginate/paginator";
import { platform } from "../../platform";
import {
  LAYOUT_DEFAULTS,
  type BlockRange,
  type BookDocument,
  type BookFullText,
  type DocumentMeta,
  type HitPoint,
  type LayoutOptions,
  type LineAnchor,
  type PageCanvas,
  type Rect,
  type SearchHit,
  type TextBlock,
  type TocEntry,
} from "../../types";
import type { PdfPageGeom } from "../geometry";
import { emptyPageText, reflowPageText, reverseMap, type ReflowPageText } from "./pageText";

/** What the reflow reads of the PDF document. */
export interface ReflowSource {
  readonly pageCount: number;
  readonly meta: DocumentMeta;
  readonly toc: TocEntry[];
  readonly isScanned?: boolean;
  getPageGeom(page: number): Promise<PdfPageGeom>;
  textOfRange(range: BlockRange): string;
}

/** Page padding of reflowed pages, whatever the margin setting. */
const REFLOW_PADDING = 40;

export class PdfReflowBook implements BookDocument {
  readonly pdfPageCount: number;
  readonly meta: DocumentMeta;
  readonly isScanned: boolean;
  blocks: TextBlock[] = [];
  pageTexts: ReflowPageText[] = [];
  private revMaps: (Int32Array | undefined)[] = [];
  pages: PageLayout[] = [];
  blockStartPage: number[] = [];
  pageCount = 0;
  toc: TocEntry[] = [];
  /** Per reflowed page, the PDF page most of its lines come from. */
  reflowToPdf: number[] = [];
  key = "";
  lastFontFamily: string = LAYOUT_DEFAULTS.fontFamily;

  constructor(
    readonly pdf: ReflowSource,
    readonly defaultTheme: string = LAYOUT_DEFAULTS.theme,
  ) {
    this.pdfPageCount = pdf.pageCount;
    this.meta = { ...pdf.meta };
    this.isScanned = !!pdf.isScanned;
  }

  /** Reads every page's text; returns how many pages have none. Must finish before anything else is asked. */
  async build(progress?: (done: number, total: number) => void): Promise<number> {
    const n = this.pdfPageCount;
    const blocks: TextBlock[] = [];
    const texts: ReflowPageText[] = [];
    let empty = 0;
    for (let p = 0; p < n; p++) {
      let pt: ReflowPageText | null = null;
      try {
        const geom = await this.pdf.getPageGeom(p);
        if (geom.items.length) pt = reflowPageText(geom.items, geom.baseW);
      } catch {
        pt = null;
      }
      if (!pt) empty++;
      texts.push(pt ?? emptyPageText());
      blocks.push({ type: "p", text: pt?.text ?? "" });
      progress?.(p + 1, n);
      if ((p + 1) % 4 === 0) await platform().yieldToEventLoop();
    }
    this.blocks = blocks;
    this.pageTexts = texts;
    this.revMaps = [];
    this.key = "";
    return empty;
  }

  get hasNoText(): boolean {
    return this.blocks.length > 0 && this.blocks.every((b) => !b.text.trim());
  }

  ensurePaginated(w: number, h: number, options?: LayoutOptions): void {
    this.paginateWith(options, w, h);
  }

  private paginateWith(options: LayoutOptions | undefined, w: number, h: number): void {
    const d = LAYOUT_DEFAULTS;
    const o = {
      fontSize: options?.fontSize ?? d.fontSize,
      lineHeight: options?.lineHeight ?? d.lineHeight,
      fontFamily: options?.fontFamily ?? d.fontFamily,
      paraSpacing: options?.paraSpacing ?? d.paraSpacing,
      firstIndentEm: options?.firstIndentEm ?? d.firstIndentEm,
    };
    const key = [Math.round(w), Math.round(h), o.fontSize, o.lineHeight, o.paraSpacing, o.firstIndentEm, o.fontFamily, this.blocks.length].join("|");
    if (key === this.key && this.pages.length) return;
    const { pages } = paginateAll(this.blocks, { w, h, ...o, paddingX: REFLOW_PADDING, bookTitle: this.meta.title });
    this.key = key;
    this.lastFontFamily = o.fontFamily;
    this.pages = pages;
    this.pageCount = pages.length;
    this.blockStartPage = startPages(pages, this.blocks.length);
    this.reflowToPdf = pages.map(dominantBlock);
    const last = this.blocks.length - 1;
    const mapToc = (e: TocEntry): TocEntry => ({
      title: e.title,
      page: 1 + (this.blockStartPage[Math.min(Math.max(e.page - 1, 0), last)] ?? 0),
      children: e.children.map(mapToc),
    });
    this.toc = this.pdf.toc.map(mapToc);
  }

  private revMap(page: number): Int32Array | null {
    const pt = this.pageTexts[page];
    if (!pt) return null;
    return (this.revMaps[page] ??= reverseMap(pt.charMap));
  }

  /**
   * A range in PDF terms as offsets of the reflowed text: from the first to one past the last reflowed
   * character that comes from it (reading order may differ from stream order); null when none of it maps.
   */
  readingRange(range: BlockRange): { start: number; end: number } | null {
    if (!this.pageTexts[range.blockIdx]?.text) return null;
    const rev = this.revMap(range.blockIdx)!;
    let first = -1;
    let last = -1;
    for (let o = Math.max(0, range.start); o < range.end && o < rev.length; o++) {
      const r = rev[o];
      if (r < 0) continue;
      first = first < 0 ? r : Math.min(first, r);
      last = Math.max(last, r);
    }
    return first < 0 ? null : { start: first, end: last + 1 };
  }

  /** The reflowed offset of a PDF stream offset (the offset itself when it does not map). */
  private readingPos(block: number, offset: number): number {
    const rev = this.revMap(block);
    const r = rev && offset >= 0 && offset < rev.length ? rev[offset] : -1;
    return r >= 0 ? r : offset;
  }

  /** The PDF stream offset of a reflowed offset (the reflowed offset itself for an inserted space or the end). */
  private pdfOffset(block: number, i: number): number {
    const v = this.pageTexts[block]?.charMap[i];
    return v === undefined || v === -1 ? i : v;
  }

  /** First and last reflowed page that may hold lines of a block. */
  private pageRange(block: number): [number, number] {
    const start = this.blockStartPage[block] ?? 0;
    for (let k = block + 1; k < this.blockStartPage.length; k++) if (this.blockStartPage[k] > start) return [start, this.blockStartPage[k]];
    return [start, Math.max(start, this.pages.length - 1)];
  }

  private lineHolds(page: number, block: number, pos: number): boolean {
    return (this.pages[page]?.lines ?? []).some((l) => l.block === block && pos >= l.start && (pos < l.start + l.text.length || (l.lastInBlock && pos === l.start + l.text.length)));
  }

  private pageOfPdfOffset(block: number, offset: number): number {
    const pos = this.readingPos(block, offset);
    const [a, b] = this.pageRange(block);
    for (let p = a; p <= b; p++) if (this.lineHolds(p, block, pos)) return p;
    return this.blockStartPage[block] ?? 0;
  }

  async render(page: number, w: number, h: number, dpr: number, options?: LayoutOptions): Promise<PageCanvas> {
    this.paginateWith(options, w, h);
    if (!this.pages.length) {
      const c = platform().createCanvas(Math.max(1, Math.round(w * dpr)), Math.max(1, Math.round(h * dpr)));
      if (!c) throw new Error(canvasUnavailable);
      return c;
    }
    const index = Math.max(0, Math.min(this.pages.length - 1, Math.floor(page)));
    return renderFlowPage(this.pages[index], {
      w,
      h,
      theme: options?.theme ?? this.defaultTheme,
      fontFamily: this.lastFontFamily,
      dpr,
      pageNo: index + 1,
      total: this.pageCount,
    });
  }

  hitTest(page: number, w: number, h: number, x: number, y: number, options?: LayoutOptions): HitPoint | null {
    this.paginateWith(options, w, h);
    const p = this.pages[page];
    const hit = p ? layoutHitTest(p, x, y, this.lastFontFamily) : null;
    return hit ? { block: hit.block, offset: this.pdfOffset(hit.block, hit.offset) } : null;
  }

  markRects(page: number, w: number, h: number, range: BlockRange, options?: LayoutOptions): Rect[] {
    this.paginateWith(options, w, h);
    const p = this.pages[page];
    const r = this.readingRange(range);
    return p && r ? layoutRangeRects(p, { blockIdx: range.blockIdx, ...r }, this.lastFontFamily) : [];
  }

  pageOfMark(range: BlockRange): number {
    const r = this.readingRange(range) ?? range;
    const [a, b] = this.pageRange(range.blockIdx);
    for (let p = a; p <= b && p < this.pages.length; p++)
      if (layoutRangeRects(this.pages[p], { blockIdx: range.blockIdx, start: r.start, end: r.end }, this.lastFontFamily).length) return p;
    return this.blockStartPage[range.blockIdx] ?? 0;
  }

  textOfRange(range: BlockRange): string {
    return this.pdf.textOfRange(range);
  }

  /** The reflowed page on which PDF page `block` starts. */
  pageOfBlock(block: number): number {
    return this.blockStartPage[block] ?? 0;
  }

  /** The PDF page shown on a reflowed page. */
  pdfPageOf(page: number): number {
    if (page < 0 || !this.reflowToPdf.length) return 0;
    return this.reflowToPdf[Math.min(Math.floor(page), this.reflowToPdf.length - 1)];
  }

  lineAtPage(page: number): LineAnchor | null {
    const line = this.pages[page]?.lines[0];
    return line ? { blockIdx: line.block, offset: this.pdfOffset(line.block, line.start) } : null;
  }

  pageOfLine(anchor: LineAnchor): number {
    const pos = this.readingPos(anchor.blockIdx, anchor.offset);
    for (let p = 0; p < this.pages.length; p++) if (this.lineHolds(p, anchor.blockIdx, pos)) return p;
    return this.blockStartPage[anchor.blockIdx] ?? 0;
  }

  async search(query: string): Promise<SearchHit[]> {
    const q = searchKey(query);
    const hits: SearchHit[] = [];
    if (!q) return hits;
    for (let b = 0; b < this.blocks.length && hits.length < LIMITS.searchHits; b++)
      for (const f of findInText(this.blocks[b].text, q, LIMITS.searchHits - hits.length)) {
        const start = this.pdfOffset(b, f.start);
        hits.push({ page: this.pageOfPdfOffset(b, start), blockIdx: b, start, end: start + q.length, snippet: f.snippet });
      }
    return hits;
  }

  async fullText(maxChars: number = LIMITS.fullTextChars): Promise<BookFullText> {
    const parts: string[] = [];
    let total = 0;
    for (const b of this.blocks) {
      if (total >= maxChars) break;
      const t = b.text.trim();
      if (!t) continue;
      parts.push(t);
      total += t.length;
    }
    const joined = parts.join("\n\n");
    const text = joined.slice(0, maxChars);
    const chapters = text.trim() ? [{ title: this.meta.title || WHOLE_BOOK_CHAPTER, level: 1, blockIdx: 0, text }] : [];
    return { text, truncated: joined.length > maxChars, chapters };
  }

  destroy(): void {
    this.blocks = [];
    this.pageTexts = [];
    this.revMaps = [];
    this.pages = [];
    this.blockStartPage = [];
    this.reflowToPdf = [];
    this.pageCount = 0;
    this.key = "";
  }
}

/**
 * The page each block starts on. A block without lines (a page without text) starts where the next block
 * with lines starts, so that jumping to it lands beside its neighbours rather than at the end.
 */
function startPages(pages: readonly PageLayout[], blockCount: number): number[] {
  const start = new Array<number>(blockCount).fill(-1);
  pages.forEach((p, n) => {
    for (const l of p.lines) if (start[l.block] < 0) start[l.block] = n;
  });
  let next = Math.max(0, pages.length - 1);
  for (let b = blockCount - 1; b >= 0; b--) {
    if (start[b] < 0) start[b] = next;
    else next = start[b];
  }
  return start;
}

/** The block with the most lines on a page (the first one on ties); 0 for a page without lines. */
function dominantBlock(page: PageLayout): number {
  const counts = new Map<number, number>();
  for (const l of page.lines) counts.set(l.block, (counts.get(l.block) ?? 0) + 1);
  const most = Math.max(0, ...counts.values());
  return page.lines.find((l) => counts.get(l.block) === most)?.block ?? 0;
}
