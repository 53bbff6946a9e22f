// After an import: a PDF is checked for being a scan, the flag stored, and on the desktop a scan with a file
// path is offered to OCR (a long book asks first).
import type { BookMeta } from "../store/records";
import { isFilesystemPath } from "../store/files/paths";
import { writeScanFlag } from "./scanFlag";
import type { OcrJob } from "./queue";

export interface TriggerDeps {
  check(file: Blob | Uint8Array): Promise<{ pages: number; scanned: boolean }>;
  writeFlag(bookId: string, scanned: boolean): void;
  isDesktop(): boolean;
  startOcrWithConfirm(job: OcrJob): Promise<void>;
}

type ImportedBook = Pick<BookMeta, "id" | "format" | "pageCount" | "sourceRef">;

/** A file path of the desktop (not a blob address, not the id of bytes kept in the page's store). */
export function sourcePath(ref: string | undefined, desktop: boolean): string {
  return desktop && ref && isFilesystemPath(ref) ? ref : "";
}

export function createOcrTrigger(deps: TriggerDeps) {
  return async function triggerOcrAfterImport(book: ImportedBook, file?: Blob | Uint8Array): Promise<void> {
    if (book.format !== "pdf") return;
    let pages = book.pageCount > 0 ? book.pageCount : 0;
    let scanned = false;
    if (file) {
      const check = await deps.check(file);
      if (check.pages > 0) pages = check.pages;
      scanned = check.scanned;
    }
    deps.writeFlag(book.id, scanned);
    if (!scanned) return;
    const srcPath = sourcePath(book.sourceRef, deps.isDesktop());
    if (!srcPath) return;
    await deps.startOcrWithConfirm({ bookId: book.id, srcPath, pages });
  };
}

/** pdf.js loads only when a PDF is checked. */
export const checkPdfScannedLazily = (file: Blob | Uint8Array) => import("./scanProbe").then((m) => m.checkPdfScanned(file));

export const defaultTriggerDeps = { check: checkPdfScannedLazily, writeFlag: writeScanFlag };
