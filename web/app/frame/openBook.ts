// Which record the reader gets when a book is opened: a PDF that has an OCR'd copy opens the copy,
// with the stored reference kept as `originRef`.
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
  if (out && book.format === "pdf") return { ...book, originRef: book.sourceRef, sourceRef: out };
  return book;
}
