// Opens a book file as a book document, choosing the loader by the book's stored format key.
import { UnsupportedFormatError, formatNotReady, unsupportedFormat } from "./messages";
import { TxtBook, type BookBytes } from "./txt/TxtBook";
import type { BookDocument } from "./types";

type Load = Promise<BookDocument>;

/** One loader per format key, each taking only what its format uses. */
export interface FormatLoaders {
  pdf(file: BookBytes): Load;
  epub(file: BookBytes): Load;
  txt(file: BookBytes, encoding: string): Load;
  md(file: BookBytes, encoding: string): Load;
  docx(file: BookBytes): Load;
  html(file: BookBytes, encoding: string | undefined, basePath: string | undefined): Load;
  comic(file: BookBytes): Load;
  mobi(file: BookBytes): Load;
}

const notReady = (key: string) => async (): Load => {
  throw new UnsupportedFormatError(key, formatNotReady(key));
};

/** The loaders of this build; formats whose loader is not built yet fail with a clear message. */
export const FORMAT_LOADERS: FormatLoaders = {
  pdf: async (file) => (await import("./pdf/PdfBook")).PdfBook.load(file),
  epub: notReady("epub"),
  txt: (file, encoding) => TxtBook.load(file, encoding),
  md: notReady("md"),
  docx: notReady("docx"),
  html: async (file, encoding, basePath) => (await import("./html/open")).openHtmlBook(file, encoding, basePath),
  comic: notReady("comic"),
  mobi: async (file) => (await import("./mobi/open")).openMobiBook(file),
};

export function createDispatcher(loaders: FormatLoaders) {
  /** The caller owns the document: it destroys it on close, and destroys a result that came too late. */
  return async function openBookDocument(format: string, file: BookBytes, encoding?: string, basePath?: string): Load {
    switch (format) {
      case "txt":
        return loaders.txt(file, encoding ?? "auto");
      case "md":
        return loaders.md(file, encoding ?? "auto");
      case "html":
        return loaders.html(file, encoding, basePath);
      case "pdf":
      case "epub":
      case "docx":
      case "comic":
      case "mobi":
        return loaders[format](file);
      default:
        throw new UnsupportedFormatError(format, unsupportedFormat(format));
    }
  };
}

export const openBookDocument = createDispatcher(FORMAT_LOADERS);
