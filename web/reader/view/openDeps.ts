// What the reader opens books with in the running app: the file store, the format dispatcher and the shelf.
import { openBookDocument, warmFormats } from "../../formats";
import { getFileStore, isDesktopRuntime, isFilesystemPath } from "../../store/files";
import { repo } from "../../store";
import { logRenderFailure } from "../../host/errorlog";
import { mark } from "../perfMarks";
import type { OpenDeps } from "./openBook";

export const defaultOpenDeps = (): OpenDeps => ({
  read: async (ref) => {
    const bytes = await getFileStore().readBook(ref);
    mark("qm:file:read");
    return bytes;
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
