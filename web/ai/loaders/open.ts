// What the book text loaders need of their neighbours: a book file's bytes, the path of its OCR'd copy, and
// the format loaders; the heavy ones load on first use.
import { formatModule, type BookDocument } from "../../formats";
import { getFileStore } from "../../store/files";

export interface LoaderDeps {
  read(ref: string): Promise<Blob>;
  /** The path of the book's OCR'd PDF, or nothing. */
  ocrOutputPath(bookId: string): Promise<string | null | undefined>;
  open(format: string, file: Blob, encoding: string | undefined): Promise<BookDocument>;
}

/** The formats read by their own loader; every other one (TXT, Markdown) is read as plain text. */
const OWN_LOADER = new Set(["epub", "docx", "html", "mobi"]);

export async function openForText(format: string, file: Blob, encoding: string | undefined): Promise<BookDocument> {
  // a PDF loaded whole: its scanned state is known on return
  if (format === "pdf") return (await import("../../formats/pdf/PdfBook")).PdfBook.load(file);
  if (OWN_LOADER.has(format)) return formatModule(format).open(file, {});
  return formatModule("txt").open(file, { encoding: encoding || "auto" });
}

export const defaultDeps: LoaderDeps = {
  read: (ref) => getFileStore().read(ref),
  ocrOutputPath: async (bookId) => (await import("../../ocr")).getOcrOutputPath(bookId),
  open: openForText,
};
