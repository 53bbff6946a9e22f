// What the bookstore's catalogues answer: one record per book, and the interface every source offers.

/** One catalogue result. */
export interface StoreBook {
  /** Source id, ":" and the source's own key. */
  id: string;
  title: string;
  authors: string[];
  languages: string[];
  /** Popularity shown as a download count; 0 when none. */
  downloads: number;
  cover: string | null;
  /** A downloadable EPUB file, or a MOBI file when the catalogue offers no EPUB (then `epubIsMobi`). */
  epub: string | null;
  epubIsMobi?: boolean;
  /** A downloadable plain-text file. */
  txt: string | null;
  /** The book's page for reading online. */
  readUrl: string | null;
  source: string;
  sourceLabel: string;
  year?: number;
  subjects?: string[];
}

export interface StorePage {
  books: StoreBook[];
  /** The catalogue's address of the following page, or null. */
  next: string | null;
}

export interface StoreCategory {
  id: string;
  label: string;
}

/** The category every source lists first. */
export const TOP = "__top__";

export interface BookSource {
  id: string;
  label: string;
  supportsDownload: boolean;
  /** The first is always `TOP`. */
  categories: StoreCategory[];
  top(next?: string | null): Promise<StorePage>;
  search(query: string, next?: string | null): Promise<StorePage>;
  byCategory(categoryId: string, next?: string | null): Promise<StorePage>;
}
