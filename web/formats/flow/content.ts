// What a reflowable loader produces: a book's content apart from its layout. Every reflowable format
// (TXT now; EPUB, DOCX, HTML, Markdown and MOBI the same way) turns its file into this, and one
// `FlowBook` is made from it (`FlowBook.fromContent`), so no loader reaches into pagination.
import type { BookBlock, DocumentMeta, TocNode } from "../types";

export interface FlowContent {
  /** The metadata the file gives; missing fields stay empty. */
  meta?: Partial<DocumentMeta>;
  /** The raw table of contents (block indexes into `blocks`). */
  rawToc: TocNode[];
  /** The blocks built so far. */
  blocks: BookBlock[];
  /**
   * Sections still to be built, a step at a time: each step appends blocks (and TOC nodes) to the lists
   * above, so the first pages can be laid out before the whole book is built. Absent when complete.
   * A step that cannot go on yet (the rest of the file is still being read) builds nothing and gives a
   * promise: the book steps again once it has settled.
   */
  rest?: Iterator<unknown>;
  /** The cover picture, where the file has one. */
  cover?: Blob | null;
  /** The encoding the text was decoded with (text formats), never "auto". */
  encoding?: string;
  /** Settles when the file changed while it was read in parts (see BookDocument.changed). */
  changed?: Promise<void>;
}
