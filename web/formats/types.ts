// The book document: the one shape every loader produces and the whole reading side uses.
// Positions are a block index and an offset in UTF-16 code units of the block's text; page indices are
// 0-based everywhere except `TocEntry.page`, which is 1-based (0 = unknown, shown at the first page).

export type TextBlockType = "p" | "h1" | "h2" | "h3" | "quote";

export interface BlockLink {
  text: string;
  href: string;
}

export interface TextBlock {
  type: TextBlockType;
  /** The block's whole text, without line breaks. */
  text: string;
  links?: BlockLink[];
}

export interface ImageBlock {
  type: "img";
  /** The decoded picture; null until (or unless) decoding succeeds. */
  image: CanvasImageSource | null;
  /** Height ÷ width of the decoded picture; 1 until decoded. */
  ratio: number;
  alt: string;
}

export type BookBlock = TextBlock | ImageBlock;

export interface TocNode {
  title: string;
  blockIndex: number;
  children: TocNode[];
  level?: number;
}

export interface TocEntry {
  title: string;
  /** 1-based; 0 = unknown. */
  page: number;
  children: TocEntry[];
}

export interface DocumentMeta {
  title: string;
  author: string;
  publisher: string;
  isbn: string;
  description: string;
  volume?: string | number;
  tags?: string[];
  direction?: "ltr" | "rtl";
}

export const emptyMeta = (): DocumentMeta => ({ title: "", author: "", publisher: "", isbn: "", description: "" });

/** Half-open [start, end) of one block; start = end = 0 names the whole block or page. */
export interface BlockRange {
  blockIdx: number;
  start: number;
  end: number;
}

/** Normalised: b1 ≤ b2, and o1 ≤ o2 when b1 = b2; o2 is exclusive. */
export interface SelectionSpan {
  b1: number;
  o1: number;
  b2: number;
  o2: number;
}

export interface HitPoint {
  block: number;
  offset: number;
}

export interface LineAnchor {
  blockIdx: number;
  offset: number;
}

export interface SearchHit {
  page: number;
  blockIdx: number;
  start: number;
  end: number;
  snippet: string;
}

export interface ChapterText {
  title: string;
  level: number;
  blockIdx: number;
  text: string;
}

export interface BookFullText {
  text: string;
  truncated: boolean;
  chapters: ChapterText[];
}

export interface LayoutOptions {
  fontSize?: number;
  lineHeight?: number;
  fontFamily?: string;
  theme?: string;
  paraSpacing?: number;
  firstIndentEm?: number;
  margin?: number;
  pdfDark?: boolean;
}

export const LAYOUT_DEFAULTS = {
  fontSize: 19,
  lineHeight: 1.9,
  fontFamily: "serif",
  theme: "paper",
  paraSpacing: 0.6,
  firstIndentEm: 2,
  margin: 40,
  pdfDark: false,
} as const;

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The canvas a page is painted on (a DOM canvas in the app; a recording fake in Node tests). */
export type PageCanvas = HTMLCanvasElement;

/**
 * Operations every kind of document offers. Optional members are supported by some kinds only: ask
 * before calling (`typeof doc.spanRects === "function"`) and fall back as each member's comment says.
 */
export interface BookDocument {
  readonly pageCount: number;
  readonly meta: DocumentMeta;
  readonly toc: TocEntry[];
  readonly isScanned?: boolean;
  readonly format?: string;
  /** TXT and Markdown documents: the encoding they decoded with (never "auto"). */
  readonly encoding?: string;

  render(
    page: number,
    width: number,
    height: number,
    dpr: number,
    options?: LayoutOptions,
    onLayoutComplete?: () => void,
  ): Promise<PageCanvas>;
  /** Unsupported: no text selection. */
  hitTest?(page: number, width: number, height: number, x: number, y: number, options?: LayoutOptions): HitPoint | null;
  markRects?(page: number, width: number, height: number, range: BlockRange, options?: LayoutOptions): Rect[];
  /** Unsupported: selections stay inside one block and are drawn with `markRects`. */
  spanRects?(page: number, width: number, height: number, span: SelectionSpan, options?: LayoutOptions): Rect[];
  textOfRange?(range: BlockRange): string;
  /** Unsupported: `textOfRange` for a one-block span, "" otherwise. */
  textOfSpan?(span: SelectionSpan): string;
  /** Unsupported: the single range {b1, o1, o2}. */
  segmentsOfSpan?(span: SelectionSpan): BlockRange[];
  pageOfMark(range: BlockRange): number;
  /** Unsupported: the reader cannot jump to a block. */
  pageOfBlock?(block: number): number;
  /** Unsupported: progress and bookmarks keep only the page. */
  lineAtPage?(page: number): LineAnchor | null;
  /** Unsupported: the stored page is used. */
  pageOfLine?(anchor: LineAnchor): number;
  /** The page holding a position (the line that contains it, not only a line that starts there). */
  pageAt?(anchor: LineAnchor): number;
  /**
   * Unsupported: the reader renders the first page for a new layout. Makes the layout for new options or a
   * new box current without blocking and returns the page holding `anchor`; a provisional layout around
   * it may come first, replaced by the complete one when `onComplete` is called.
   */
  layoutAround?(anchor: LineAnchor | null, options: LayoutOptions | undefined, width: number, height: number, onComplete?: () => void): number;
  /** The current layout is provisional (its page numbers are not the book's). */
  provisional?: boolean;
  search(query: string): Promise<SearchHit[]>;
  fullText?(maxChars?: number): Promise<BookFullText>;
  getBlocks?(): BookBlock[];
  tocBlockIndexes?(): { title: string; blockIdx: number }[];
  scanAnnotations?(onProgress?: (done: number, total: number) => void): Promise<unknown[]>;
  destroy(): void;
}

/** Stored text encodings of a book. */
export type TextEncodingName = "auto" | "utf-8" | "utf-16le" | "utf-16be" | "gbk" | "big5";
