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
  /**
   * Present while the entry's page is still to be looked up (a PDF's outline right after opening, whose
   * `page` reads 0 meanwhile): looks it up, or joins the lookup under way, and resolves with the 1-based
   * page. The document's `toc` is replaced by entries with their pages once it has `settled`.
   */
  pageLookup?: () => Promise<number>;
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
  /** "paged" for documents of fixed pages (PDF pages, comics; see `PagedDocument`); absent or "flow" otherwise. */
  readonly kind?: DocumentKind;
  readonly pageCount: number;
  readonly meta: DocumentMeta;
  readonly toc: TocEntry[];
  readonly isScanned?: boolean;
  readonly format?: string;
  /** TXT and Markdown documents: the encoding they decoded with (never "auto"). */
  readonly encoding?: string;
  /**
   * Documents that learn their `meta`, `isScanned` and the pages of their `toc` after opening (PDF):
   * resolves once those are final. Absent means they are final at opening.
   */
  readonly settled?: Promise<void>;
  /**
   * Documents read in parts (a large plain-text file): settles when the file turned out to have changed
   * between the parts (the book ends where its first part ends); it should be opened again. Absent or
   * never settling otherwise.
   */
  readonly changed?: Promise<void>;
  /** Flow documents: true until the whole book is laid out (the member is absent on other kinds). */
  readonly partial?: boolean;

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
  /**
   * Case-insensitive search of the trimmed query, at most 500 hits in reading order. A long search stops
   * early once `signal` is aborted; its caller then drops the result.
   */
  search(query: string, signal?: AbortSignal): Promise<SearchHit[]>;
  fullText?(maxChars?: number): Promise<BookFullText>;
  getBlocks?(): BookBlock[];
  tocBlockIndexes?(): { title: string; blockIdx: number }[];
  scanAnnotations?(onProgress?: (done: number, total: number) => void): Promise<unknown[]>;
  destroy(): void;
}

/** Flow documents lay their blocks out for any page box; paged documents have pages of their own. */
export type DocumentKind = "flow" | "paged";

/** The natural size of one page in CSS pixels at scale 1. */
export interface PageSize {
  width: number;
  height: number;
}

/** The members every paged kind of document (PDF pages, comics) adds; ask with `isPagedDocument`. */
export interface PagedDocument extends BookDocument {
  readonly kind: "paged";
  /** Width ÷ height of the book's pages as a whole (the first page's, or the usual one). */
  getAspect(): number;
  /** Width ÷ height of one page, where pages differ (PDF). */
  getPageAspect?(page: number): number;
  /** Settles once every page's aspect is known (PDF pages are measured after opening). */
  readonly aspectReady?: Promise<unknown>;
  /** Starts decoding the pages around `page` so that turning to them is quick. */
  prefetch?(page: number): void;
  /** The book's own reading direction, when it names one. */
  readonly direction?: "ltr" | "rtl";
  /** A page's natural size, or null while unknown. */
  pageSize?(page: number): PageSize | null;
  /** Comics: the cover page as a JPEG data URL for the shelf ("" when it cannot be read), made when asked. */
  coverThumbnail?(): Promise<string>;
}

export function isPagedDocument(doc: BookDocument | null | undefined): doc is PagedDocument {
  return doc?.kind === "paged";
}

/**
 * A book file read a stretch at a time: a file the desktop host reads in place (`readBook` with a head). A
 * stored Blob is one too, through its slices (`rangesOf`).
 */
export interface RangedBytes {
  /** The bytes from `offset`, `length` of them or up to the end without a length; fewer where the file ends. */
  read(offset: number, length?: number): Promise<Uint8Array>;
}

/**
 * A book file's bytes as the file store hands them over. Loaders read them whole (`readBytes`), except those
 * that open from a file's first bytes (`FormatModule.headBytes`).
 */
export type BookBytes = Blob | ArrayBuffer | Uint8Array | RangedBytes;

/** What `openBookDocument` hands every loader; each takes what its format uses. */
export interface OpenOptions {
  /** TXT and Markdown: the stored text encoding ("auto" when absent); HTML: as given, possibly absent. */
  encoding?: string;
  /** HTML: the book file's path on disk (desktop books imported by path), for its local pictures. */
  basePath?: string;
}

/** What the import reads from a file of this format; every field may be empty. */
export interface ImportProbe {
  /** False when the file cannot be imported as this format; `reason` then says why. */
  ok: boolean;
  reason: string;
  title: string;
  author: string;
  pageCount: number;
  /** A JPEG data URL, or "". */
  cover: string;
}

/**
 * The import steps a format needs beyond storing the bytes. `check` runs before the book row is written:
 * "head" refuses a file whose first bytes `refuse` rejects, "probe" one whose import probe says it is not
 * readable. `read` runs after the bytes are stored: "metadata" fills title, author, page count and cover,
 * "cover" the embedded cover, "comic-cover" a thumbnail of the comic's cover page.
 */
export interface ImportSteps {
  check?: "head" | "probe";
  read?: "metadata" | "cover" | "comic-cover";
}

/**
 * One book format: its key, how its files are recognised, what the import does with them, and how a file
 * opens as a document. The open lazy-loads the loader, so a session that never opens the format never
 * loads its code. Formats are listed in `registry.ts`.
 */
export interface FormatModule<K extends string = string> {
  /** The stored format key of a book (`BookMeta.format`). */
  readonly key: K;
  /** File-name extensions, lower case, without the dot; the first is the usual one. */
  readonly extensions: readonly string[];
  /** What documents of this format are; paged formats also name the page settings the reader applies. */
  readonly kind: DocumentKind;
  readonly pageSettings?: "pdf" | "comic";
  /** True when `head` (the file's first bytes, at most 1 KiB) looks like this format's container. */
  sniff?(head: Uint8Array, name?: string): boolean;
  /** True when `head` carries this format's own signature (stricter than `sniff`: a ZIP alone is no EPUB). */
  signature?(head: Uint8Array): boolean;
  /** The message refusing a file by its first bytes and size at import, or "" to accept it. */
  refuse?(head: Uint8Array, size: number): string;
  /** The bookshelf's health mark for a stored file whose first bytes `sniff` rejects. */
  readonly healthMark?: string;
  readonly importSteps?: ImportSteps;
  /**
   * A loader that opens from the file's first bytes and reads the rest behind them: how many it reads first.
   * The file store then hands it the file to read in stretches (a Blob, or the desktop host's file with that
   * many bytes read already) instead of whole.
   */
  readonly headBytes?: number;
  /** Books of this format open an OCR'd copy in their place when one exists. */
  readonly ocrCopies?: boolean;
  /** Title, author, page count and cover read from the file for the import; never throws. */
  probe?(source: BookBytes): Promise<ImportProbe>;
  /** The caller owns the document and destroys it. */
  open(source: BookBytes, options: OpenOptions): Promise<BookDocument>;
  /**
   * Loads what opening needs ahead of the first book (an engine slow to start, a large loader). `idle`, when
   * given, tells whether the page still has nothing else to do: the engine may then also run through a
   * sample for as long as it has not; resolves when it has.
   */
  warm?(idle?: () => boolean): void | Promise<void>;
}

/** Stored text encodings of a book. */
export type TextEncodingName = "auto" | "utf-8" | "utf-16le" | "utf-16be" | "gbk" | "big5";
