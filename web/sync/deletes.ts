// Deletions for sync to carry to the other devices. The sync engine registers the sink that records them
// (with the book's sync hash, this device and the time) while sync is on; with no sink nothing is queued.
import { repo, type BookMeta } from "../store";

export type DeletionType = "book" | "highlight" | "bookmark";

export interface DeletionRequest {
  type: DeletionType;
  /** The deleted record's id (the book id for a book). */
  id: string;
  bookId: string;
}

export type DeletionSink = (request: DeletionRequest) => void;

let sink: DeletionSink | null = null;

/** Installs the sink that records deletions (null: sync is off, deletions are not queued). */
export function setDeletionSink(fn: DeletionSink | null): void {
  sink = fn;
}

function queue(request: DeletionRequest): void {
  if (!sink) return;
  try {
    sink(request);
  } catch (e) {
    // the deletion itself has happened; only its sync record is missing
    console.error("[sync] queueing a deletion failed", e);
  }
}

export function queueMarkDelete(markId: string, bookId: string): void {
  queue({ type: "highlight", id: markId, bookId });
}

export function queueBookmarkDelete(bookmarkId: string, bookId: string): void {
  queue({ type: "bookmark", id: bookmarkId, bookId });
}

/** The book itself, each of its marks and each of its bookmarks. */
export function queueBookDeletes(book: BookMeta): void {
  if (!sink) return;
  queue({ type: "book", id: book.id, bookId: book.id });
  for (const m of repo.listMarks(book.id)) queue({ type: "highlight", id: m.id, bookId: book.id });
  for (const b of repo.listBookmarks(book.id)) queue({ type: "bookmark", id: b.id, bookId: book.id });
}
