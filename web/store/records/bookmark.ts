/** A bookmarked page (table `bookmarks`). */
export interface Bookmark {
  /** "bm_" + creation time in base 36. */
  id: string;
  bookId: string;
  /** 0-based page index when made. */
  page: number;
  /** Line anchor of the page's first line, when the document gives one. */
  blockIdx?: number;
  offset?: number;
  /** "第 N 页". */
  label: string;
  /** Unix ms. */
  createdAt: number;
  updatedAt?: number;
  syncVersion?: number;
}
