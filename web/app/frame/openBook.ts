// Which record the reader gets when a book is opened: a book of a format that opens OCR'd copies (PDF) and
// that has one opens the copy, with the stored reference kept as `originRef`.
import { findFormat } from "../../formats/registry";
import type { BookMeta } from "../../store/records";

export type OcrOutputLookup = (bookId: string) => Promise<string | null | undefined>;

let ocrLookup: OcrOutputLookup = async () => null;

/** The OCR client registers its output lookup here; in a browser there is none. */
export function setOcrOutputLookup(lookup: OcrOutputLookup): void {
  ocrLookup = lookup;
}

export async function resolveOpenTarget<B extends BookMeta>(book: B, lookup: OcrOutputLookup = ocrLookup): Promise<B> {
  let out: string | null | undefined = null;
  try {
    out = await lookup(book.id);
  } catch {
    out = null; // a failed lookup counts as no output
  }
  if (out && findFormat(book.format)?.ocrCopies) return { ...book, originRef: book.sourceRef, sourceRef: out };
  return book;
}
