import type { BookFormat } from "../../formats/registry";

/** The formats a library book can have: the keys of the format registry. */
export type { BookFormat };

/** One book of the library (table `books`). The book file itself lives in the file store under `sourceRef`. */
export interface BookMeta {
  id: string;
  title: string;
  /** May be empty. */
  author: string;
  format: BookFormat;
  /** File size in bytes. */
  size: number;
  /** 0 until known. */
  pageCount: number;
  /** Cover image as a data URL, or null. */
  cover: string | null;
  /** Unix ms. */
  addedAt: number;
  /** Unix ms; null when the book was never opened. */
  lastReadAt: number | null;
  /**
   * The file's absolute path for a book imported by path on the desktop, else the key of its copy in the
   * book-file store; empty for a book without a file. A reference beginning with "blob:" counts as absent.
   */
  sourceRef: string;
  /** Text encoding chosen for a TXT or Markdown book; absent means automatic. */
  encoding?: string;
  /** Stamped by `repo.upsertBook`. */
  updatedAt?: number;
  syncVersion?: number;
  /** Transient: the stored book's own `sourceRef` when the reader is handed an OCR'd copy. Never stored. */
  originRef?: string;
}

/** Where a book's bytes are: its source reference unless empty or a "blob:" URL, else its id. */
export function bookRef(book: Pick<BookMeta, "id" | "sourceRef">): string {
  return book.sourceRef && !book.sourceRef.startsWith("blob:") ? book.sourceRef : book.id;
}
