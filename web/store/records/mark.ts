// The mark record: one highlight or note on a book (table `marks`), its colours, its ids and the few rules
// every maker of marks shares (the reader, the PDF annotation import, restores and sync).

export type MarkColor = "yellow" | "green" | "blue" | "red";

/** A highlight or note on one block's character range (table `marks`). `start` = `end` = 0 is a page note. */
export interface Mark {
  /** "m_…" from the reader, "pdfa_…" from the PDF annotation import (`markId`, `pdfAnnotationMarkId`). */
  id: string;
  bookId: string;
  /** Block index of a flow document, or the 0-based PDF page index. */
  blockIdx: number;
  /** UTF-16 offsets into the block's text; `end` is exclusive. */
  start: number;
  end: number;
  /** The highlighted text as it was when the mark was made (a page note: its label); never recomputed. */
  text: string;
  /** A `MarkColor`; stored rows may hold other texts, which are drawn and listed as yellow. */
  color: MarkColor | string;
  /** The user's note, possibly empty (`hasNote`). */
  note: string;
  /** Unix ms. */
  createdAt: number;
  /** Table-of-contents title of the mark's block; absent when unknown. */
  chapter?: string;
  /** Unix ms of the last change; the repository sets it (`createdAt` for a new mark). */
  updatedAt?: number;
  /** Change counter: 1 for a new mark, + 1 on every edit; the repository keeps it. */
  syncVersion?: number;
}

export interface HighlightColor {
  key: MarkColor;
  /** Shown in the palette as the name followed by "高亮". */
  name: string;
  /** The chip colour of lists and the palette's button ground. */
  chip: string;
}

/** The four highlight colours, in palette order; yellow is the default. */
export const HIGHLIGHT_COLORS: readonly HighlightColor[] = [
  { key: "yellow", name: "黄色", chip: "#ffd54a" },
  { key: "green", name: "绿色", chip: "#81c784" },
  { key: "blue", name: "蓝色", chip: "#64b5f6" },
  { key: "red", name: "红色", chip: "#e57373" },
];

export const DEFAULT_MARK_COLOR: MarkColor = "yellow";

export const isMarkColor = (c: unknown): c is MarkColor => HIGHLIGHT_COLORS.some((h) => h.key === c);

/** The colour a mark is drawn and listed with: its own when known, else yellow. */
export const markColor = (c: unknown): MarkColor => (isMarkColor(c) ? c : DEFAULT_MARK_COLOR);

/** A mark has a note when its note is not blank. */
export const hasNote = (m: Pick<Mark, "note">): boolean => typeof m.note === "string" && m.note.trim() !== "";

/** A page note carries no range: `start` = `end` = 0. */
export const isPageNote = (m: Pick<Mark, "start" | "end">): boolean => m.start === 0 && m.end === 0;

/** Up to 5 random base-36 characters: those after "0." of a random fraction written in base 36. */
export function randomIdPart(random: () => number = Math.random): string {
  return random().toString(36).slice(2, 7);
}

/**
 * A reader mark's id: "m_", `createdAt` in base 36, "_", random characters, and "_" with the segment index
 * when the highlight made more than one mark (pass `segment` only then).
 */
export function markId(createdAt: number, random: () => number = Math.random, segment?: number): string {
  const base = `m_${Math.max(0, Math.floor(createdAt)).toString(36)}_${randomIdPart(random)}`;
  return segment === undefined ? base : `${base}_${segment}`;
}

/** The id of a mark imported from a PDF annotation: the same annotation always gives the same id. */
export function pdfAnnotationMarkId(bookId: string, page: number, subtype: string, x: number, y: number): string {
  return `pdfa_${bookId}_${page}_${subtype}_${Math.round(x)}_${Math.round(y)}`;
}

/**
 * The chapter of a block: the title of the last table-of-contents entry (in reading order) whose block is
 * at or before it; the walk stops at the first entry beyond it. None before the first entry.
 */
export function chapterOfBlock(entries: readonly { title: string; blockIdx: number }[], blockIdx: number): string | undefined {
  let title: string | undefined;
  for (const e of entries) {
    if (e.blockIdx > blockIdx) break;
    title = e.title;
  }
  return title || undefined;
}

/** The label of a page note: "本段笔记（第 N 页）" on a paragraph, "本页笔记（第 N 页）" on a fixed page. */
export function pageNoteText(page: number, onParagraph: boolean): string {
  return `${onParagraph ? "本段笔记" : "本页笔记"}（第 ${page + 1} 页）`;
}

export interface PageNoteInput {
  bookId: string;
  /** 0-based page index shown when the note is made. */
  page: number;
  /** The page's line anchor, when the document gives one (flow documents, the reflowed PDF). */
  anchor: { blockIdx: number } | null;
  now: number;
  random?: () => number;
}

/** A note on the current page: yellow, no range, an empty note to be written in the editor. */
export function makePageNote(p: PageNoteInput): Mark {
  return {
    id: markId(p.now, p.random),
    bookId: p.bookId,
    blockIdx: p.anchor ? p.anchor.blockIdx : p.page,
    start: 0,
    end: 0,
    text: pageNoteText(p.page, p.anchor !== null),
    color: DEFAULT_MARK_COLOR,
    note: "",
    createdAt: p.now,
  };
}
