// The three catalogues in their fixed order, and the combined search over several of them.
import { gutenbergSource } from "./gutenberg";
import { openLibrarySource } from "./openLibrary";
import { wikisourceSource } from "./wikisource";
import type { BookSource, StoreBook, StorePage } from "./types";

export const BOOK_SOURCES: readonly BookSource[] = [gutenbergSource, openLibrarySource, wikisourceSource];

/** The source with that id; the Gutenberg source for an unknown id. */
export function sourceById(id: string): BookSource {
  return BOOK_SOURCES.find((s) => s.id === id) ?? gutenbergSource;
}

const sameBookKey = (b: StoreBook) => b.title + "|" + b.authors.join("、");

/**
 * Searches every listed source at once; failing sources are left out, the rest joined in source order with
 * later repeats of a title and its authors dropped. Never fails.
 */
export async function searchAllSources(query: string, sourceIds: readonly string[], sources = BOOK_SOURCES): Promise<StorePage> {
  const chosen = sources.filter((s) => sourceIds.includes(s.id));
  const answers = await Promise.allSettled(chosen.map((s) => s.search(query)));
  const seen = new Set<string>();
  const books: StoreBook[] = [];
  for (const answer of answers) {
    if (answer.status !== "fulfilled") continue;
    for (const b of answer.value.books) {
      const key = sameBookKey(b);
      if (seen.has(key)) continue;
      seen.add(key);
      books.push(b);
    }
  }
  return { books, next: null };
}
