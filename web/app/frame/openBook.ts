// Which record the reader gets when a book is opened: a book of a format that opens OCR'd copies (PDF) and
// that has one opens the copy, with the stored reference kept as `originRef`.
import { findFormat } from "../../formats/registry";
import type { BookMeta } from "../../store/records";
import { getOcrOutputPath } from "../../ocr";

/** The path of a book's OCR'd copy, or none (always none in a browser). */
export type OcrOutputLookup = (bookId: string) => Promise<string | null | undefined>;

export async function resolveOpenTarget<B extends BookMeta>(book: B, lookup: OcrOutputLookup = getOcrOutputPath): Promise<B> {
  // only formats that open OCR'd copies ask: the lookup is a host call on every other open
  if (!findFormat(book.format)?.ocrCopies) return book;
  let out: string | null | undefined = null;
  try {
    out = await lookup(book.id);
  } catch {
    out = null; // a failed lookup counts as no output
  }
  if (out) return { ...book, originRef: book.sourceRef, sourceRef: out };
  return book;
}
