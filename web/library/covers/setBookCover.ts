import type { BookRepo } from "../types";

/**
 * Sets a stored book's cover; true when it changed. The row's sync stamps are left alone: a cover made
 * on this device is not a user edit.
 */
export function setBookCover(repo: Pick<BookRepo, "listBooks" | "saveBooks">, id: string, cover: string): boolean {
  if (!cover) return false;
  const list = repo.listBooks();
  const book = list.find((b) => b.id === id);
  if (!book || book.cover === cover) return false;
  book.cover = cover;
  repo.saveBooks(list);
  return true;
}
