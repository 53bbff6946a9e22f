// Gives covers to books that have none, a few books per call: first from the book file's own cover, then,
// while the user allows it, from Open Library. A tried list in local storage keeps each book from being
// scanned or looked up more than once.
import { bookRef, type BookMeta } from "../../store/records";
import type { BookRepo } from "../types";
import { setBookCover } from "./setBookCover";

export const TRIED_KEY = "qm.cover.tried";
export const COVER_FILL_BATCH = 8;
export const COVER_FILL_MAX_BYTES = 80 * 1024 * 1024;
/** Entries the tried list keeps (the latest). */
export const TRIED_KEEP = 400;

const NET = ":net";

export interface FillCoverDeps {
  repo: Pick<BookRepo, "listBooks" | "saveBooks">;
  storage(): Pick<Storage, "getItem" | "setItem"> | null;
  isNetCoverEnabled(): boolean;
  readFile(ref: string): Promise<Blob>;
  /** True when the book's format has a cover maker; books of other formats are not read at all. */
  hasEmbeddedCover(format: string): boolean;
  extractEmbeddedCover(book: BookMeta, blob: Blob): Promise<string>;
  lookupNetCover(title: string, author: string): Promise<string>;
}

export function readTried(deps: Pick<FillCoverDeps, "storage">): Set<string> {
  try {
    const list: unknown = JSON.parse(deps.storage()?.getItem(TRIED_KEY) ?? "[]");
    return new Set(Array.isArray(list) ? list.filter((v): v is string => typeof v === "string") : []);
  } catch {
    return new Set();
  }
}

function writeTried(deps: Pick<FillCoverDeps, "storage">, tried: Set<string>): void {
  try {
    deps.storage()?.setItem(TRIED_KEY, JSON.stringify([...tried].slice(-TRIED_KEEP)));
  } catch {
    // the next call tries these books again
  }
}

/** Resolves to the number of books whose cover was set. */
export async function fillMissingCovers(deps: FillCoverDeps, books: readonly BookMeta[]): Promise<number> {
  const net = deps.isNetCoverEnabled();
  const tried = readTried(deps);
  const candidates = books
    .filter((b) => !b.cover && (!tried.has(b.id) || (net && !tried.has(b.id + NET))))
    .slice(0, COVER_FILL_BATCH);
  if (candidates.length === 0) return 0;
  let count = 0;
  for (const book of candidates) {
    if (book.size > COVER_FILL_MAX_BYTES) {
      tried.add(book.id);
      continue;
    }
    try {
      let cover = "";
      if (!tried.has(book.id)) {
        if (deps.hasEmbeddedCover(book.format)) cover = await deps.extractEmbeddedCover(book, await deps.readFile(bookRef(book)));
        tried.add(book.id);
      }
      if (!cover && net && !tried.has(book.id + NET)) {
        cover = await deps.lookupNetCover(book.title, book.author);
        tried.add(book.id + NET);
      }
      if (cover && setBookCover(deps.repo, book.id, cover)) count++;
    } catch {
      // an unreadable file: its own cover is not tried again, the network waits for the next call
      tried.add(book.id);
    }
  }
  writeTried(deps, tried);
  return count;
}

/**
 * A book's own cover from its file: a book that has a cover keeps it; a PDF above 80 MiB is not scanned;
 * any failure gives "".
 */
export async function extractEmbeddedCover(make: (book: BookMeta, blob: Blob) => Promise<string>, book: BookMeta, blob: Blob): Promise<string> {
  try {
    if (book.cover) return book.cover;
    if (book.format === "pdf" && blob.size > COVER_FILL_MAX_BYTES) return "";
    return (await make(book, blob)) || "";
  } catch {
    return "";
  }
}
