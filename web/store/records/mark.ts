export type MarkColor = "yellow" | "green" | "blue" | "red";

/** A highlight or note on one block's character range (table `marks`). `start` = `end` = 0 is a page note. */
export interface Mark {
  id: string;
  bookId: string;
  /** Block index of a flow document, or the 0-based PDF page index. */
  blockIdx: number;
  /** UTF-16 offsets into the block's text; `end` is exclusive. */
  start: number;
  end: number;
  /** The highlighted text as it was when the mark was made (a page note: its label). */
  text: string;
  color: MarkColor | string;
  /** The user's note, possibly empty. */
  note: string;
  /** Unix ms. */
  createdAt: number;
  /** Table-of-contents title of the mark's block; absent when unknown. */
  chapter?: string;
  updatedAt?: number;
  syncVersion?: number;
}
