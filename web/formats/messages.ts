// Texts, error classes and limits of the book formats, kept in one place.

/** "暂不支持 CBR 格式。": a format key the dispatcher does not know. */
export const unsupportedFormat = (key: string): string => `暂不支持 ${key.toUpperCase()} 格式。`;

/** A known format whose loader is not part of this build yet. */
export const formatNotReady = (key: string): string => `${key.toUpperCase()} 格式的阅读功能尚未就绪，请稍后再试。`;

/** Title of the single chapter of a book without chapters. */
export const WHOLE_BOOK_CHAPTER = "全文";
/** Painted in place of an image that cannot be drawn and has no alternative text. */
export const IMAGE_FALLBACK = "（图片）";
/** Prefix of a search snippet that does not begin at the block's start; end of a shortened running head. */
export const ELLIPSIS = "…";
/** Drawn after a hyphenated piece of an over-long Latin word (U+2010). */
export const HYPHEN = "‐";

/** Thrown by the dispatcher for a format key it cannot open; the reader shows the message as it is. */
export class UnsupportedFormatError extends Error {
  constructor(readonly format: string, message: string) {
    super(message);
    this.name = "UnsupportedFormatError";
  }
}

export const LIMITS = {
  /** Search hits returned at most, in reading order. */
  searchHits: 500,
  /** Characters of a search snippet kept before and after the match. */
  snippetContext: 24,
  /** Default maximum of `fullText`. */
  fullTextChars: 2_000_000,
  /** Headings kept by heading detection. */
  detectedHeadings: 200,
  /** Complete layouts kept per book. */
  layoutCache: 2,
  /** Pages laid out at least before the first page is painted. */
  firstLayoutPages: 6,
  /** A provisional layout after a layout change: pages from the reader's place on, and text before it. */
  provisionalPages: 4,
  provisionalCharsBefore: 2_000,
  /** Books up to this many characters are laid out whole at once after a layout change (well within a frame). */
  provisionalAbove: 150_000,
  /** Idle-slice budget bounds and the budget of a timer slice (and the least of one cut short by its burst), ms. */
  idleBudgetMin: 4,
  idleBudgetMax: 12,
  timerBudget: 6,
  timerBudgetMin: 1,
  /**
   * Where timer slices run (no idle callbacks): work after each animation frame, ms (a frame's interval at
   * 60 Hz less the few ms the frame takes), and how long to wait for the next frame before going on without
   * one (a hidden page gets none), ms.
   */
  frameWork: 12,
  frameWait: 100,
  /**
   * The display's frame interval the slices' bursts are fitted to, ms, and how long before a frame is due a
   * burst ends (the frame's own work, and the slack of the timer that ends the burst), ms.
   */
  frameInterval: 1000 / 60,
  frameMargin: 2,
  /** Timeout handed to the idle callback, ms. */
  idleTimeout: 200,
  /**
   * How long work that waits for a drawn page to reach the screen waits for the frames that show it, ms (a
   * hidden page gets none). In a desktop window the first frame after a book's first page comes late (the
   * reader's first paint of its page view before it), and work started beside it by a shorter wait kept
   * tasks coming until it was done, which WebKitGTK held that frame back for (0.5–1 s under load).
   */
  shownWait: 1200,
  /** Delay of a one-off idle task where the platform has no idle callback, ms. */
  idleFallbackDelay: 16,
  /** Measured-width cache: fonts, and strings per font. */
  measureFonts: 64,
  measureStrings: 60_000,
  /** Natural-width cache (entries). */
  naturalWidths: 60_000,
  /** Line-break results kept per setting (blocks; a table is emptied when full), and settings kept. */
  lineBreaks: 1_000_000,
  lineBreakSettings: 4,
  /** A block longer than this (UTF-16 units) is broken into lines lazily, a batch at a time. */
  longBlock: 20_000,
  /** Sample validated as UTF-8 by the encoding guess. */
  sniffBytes: 262_144,
} as const;

/** A page could not be painted because no canvas could be made. */
export const canvasUnavailable = "无法创建页面画布。";

/** Import refusals by a file's first bytes (the import shows them as they are; the PDF one is in pdf/errors.ts). */
export const EMPTY_FILE = "这是一个空文件（0 字节），没有可阅读的内容。";
export const COMIC_RAR =
  "这是 RAR 格式的 CBR。解 RAR 需要额外的解压组件（暂未内置）：请用 Bandizip / 7-Zip 把图片打包成 CBZ（ZIP）后再导入。";
export const COMIC_NOT_ZIP = "不是有效的 CBZ/CBR（缺少 ZIP 容器，可能下载未完成或扩展名不对）。";

/** The bookshelf's marks for a stored file whose first bytes are not its format's. */
export const HEALTH_NOT_PDF = "不是 PDF";
export const HEALTH_NOT_EPUB = "不是 EPUB";
