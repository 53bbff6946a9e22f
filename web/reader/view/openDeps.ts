// What the reader opens books with in the running app: the file store, the format dispatcher and the shelf.
import { findFormat, openBookDocument, warmFormats } from "../../formats";
import { getFileStore, isDesktopRuntime, isFilesystemPath } from "../../store/files";
import { repo } from "../../store";
import { bookRef, type BookMeta } from "../../store/records";
import { logRenderFailure } from "../../host/errorlog";
import { mark } from "../perfMarks";
import type { BookBytes } from "../../formats";
import type { OpenDeps } from "./openBook";

/** A format that opens from its file's first bytes gets the file in stretches, those bytes read already. */
async function readBook(ref: string, format: string): Promise<BookBytes> {
  const bytes = await getFileStore().readBook(ref, findFormat(format)?.headBytes);
  mark("qm:file:read");
  return bytes;
}

/** The read started when the latest book was chosen; its opening takes it, once. */
let early: { ref: string; format: string; bytes: Promise<BookBytes> } | null = null;

/**
 * Starts reading a chosen book's bytes, and its format's engine, while the reader comes on screen: the
 * opening then takes the read already under way. A failed read is reported by that opening.
 */
export function startReadingBook(book: BookMeta): void {
  const ref = bookRef(book);
  void warmFormats([book.format]);
  const bytes = readBook(ref, book.format);
  bytes.catch(() => undefined);
  early = { ref, format: book.format, bytes };
}

export const defaultOpenDeps = (): OpenDeps => ({
  read: (ref, format) => {
    const started = early?.ref === ref && early.format === format ? early.bytes : null;
    early = null;
    return started ?? readBook(ref, format);
  },
  warm: (format) => void warmFormats([format]),
  openDocument: (format, bytes, encoding, basePath) => openBookDocument(format, bytes, encoding, basePath),
  isDesktop: isDesktopRuntime,
  isFilesystemPath,
  logRenderFailure,
  storage: typeof localStorage !== "undefined" ? localStorage : null,
  listBooks: () => repo.listBooks(),
  saveBooks: (list) => repo.saveBooks(list),
});

/** A complete layout's page count goes to the shelf row, which shows reading progress with it. */
export function storePageCount(bookId: string, count: number): void {
  if (count <= 0) return;
  const list = repo.listBooks();
  const row = list.find((b) => b.id === bookId);
  if (!row || row.pageCount === count) return;
  row.pageCount = count;
  repo.saveBooks(list);
}
