/** Reading position of one book (table `progress`, one row per book). */
export interface ProgressRecord {
  bookId: string;
  /** 0-based page index in the layout that was current when saved. */
  page: number;
  /** (page + 1) / page count at saving time; 0 when the page count was 0. */
  ratio: number;
  /** Unix ms. */
  updatedAt: number;
  /** The record's own createdAt, else its updatedAt, else now (stamped by `repo.setProgress`). */
  createdAt?: number;
  syncVersion?: number;
  /** Block of the first text line of the saved page; present together with `anchorOffset` or not at all. */
  anchorBlockIdx?: number;
  anchorOffset?: number;
}
