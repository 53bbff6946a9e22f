// Opens a book file as a book document with the loader of the book's stored format key.
import { findFormat } from "./registry";
import { UnsupportedFormatError, unsupportedFormat } from "./messages";
import type { BookBytes, BookDocument, FormatModule } from "./types";

/** An opener over a list of format modules (the registry's, or stand-ins in tests). */
export function createDispatcher(lookup: (key: string) => FormatModule | undefined) {
  /** The caller owns the document: it destroys it on close, and destroys a result that came too late. */
  return async function openBookDocument(format: string, file: BookBytes, encoding?: string, basePath?: string): Promise<BookDocument> {
    const mod = lookup(format);
    if (!mod) throw new UnsupportedFormatError(format, unsupportedFormat(format));
    return mod.open(file, { encoding, basePath });
  };
}

export const openBookDocument = createDispatcher(findFormat);
