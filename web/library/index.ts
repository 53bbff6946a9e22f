// The library as the rest of the page sees it: import entries, the progress feed and the bookshelf,
// wired to the page store, the book file stores and the host.
import { repo, saveEverythingNow } from "../store";
import { getFileStore, isDesktopRuntime, isFilesystemPath, makeBookId, putBookFile } from "../store/files";
import { bookMetadata } from "../host/books";
import { queueBookDeletes } from "../sync";
import { open as openNativeDialog } from "../host/dialog";
import { logImportFailure } from "../host/errorlog";
import { triggerOcrAfterImport } from "../ocr";
import { checkStorageWarning, formatSize } from "./maintenance/storage";
import { cleanupOrphans, countOrphans, orphanTotal } from "./maintenance/orphans";
import { setBookCover } from "./covers/setBookCover";
import { createBatchImport } from "./import/batch";
import { createImportDialog } from "./import/dialog";
import { createImportPipeline } from "./import/pipeline";
import { registryProbes } from "./import/registryProbes";
import { ProgressBus } from "./import/progress";
import { setDefaultShelfServices } from "./shelf/services";
import type { BookFileStore, BookMeta } from "./types";
import { findFormat } from "../formats/registry";
import { imageThumbnail, loadImage } from "../formats/images";
import { mimeFromImageBytes } from "../formats/imageBytes";
import { isNetCoverEnabled as isNetOn, lookupNetCover as lookupNet, setNetCoverEnabled as setNetOn, type NetCoverDeps } from "./covers/netCover";
import { extractEmbeddedCover as extractEmbedded, fillMissingCovers as fillCovers } from "./covers/fillCovers";
import type { BookPackage, BookPackages } from "./package/bookPackage";

const fileStore = (): BookFileStore => getFileStore();
const probes = registryProbes();
const localStore = () => (typeof localStorage === "undefined" ? null : localStorage);

const netCoverDeps: NetCoverDeps = {
  storage: localStore,
  fetch: (url, init) => fetch(url, init),
  AbortController: typeof AbortController === "undefined" ? undefined : AbortController,
  thumbnail: async (bytes) => imageThumbnail(await loadImage(bytes, mimeFromImageBytes(bytes) || "image/jpeg")),
};

/** The "联网封面" switch. */
export const isNetCoverEnabled = () => isNetOn(netCoverDeps);
export const setNetCoverEnabled = (on: boolean) => setNetOn(netCoverDeps, on);
export const lookupNetCover = (title: string, author: string) => lookupNet(netCoverDeps, title, author);
export const extractEmbeddedCover = (book: BookMeta, blob: Blob) => extractEmbedded(probes.extractEmbeddedCover, book, blob);
/** Covers for books without one, a few per call; resolves to the number set. */
export const fillMissingCovers = (books: readonly BookMeta[]) =>
  fillCovers(
    {
      repo,
      storage: localStore,
      isNetCoverEnabled,
      readFile: (ref) => getFileStore().read(ref),
      hasEmbeddedCover: (format) => typeof findFormat(format)?.probe === "function",
      extractEmbeddedCover,
      lookupNetCover,
    },
    books,
  );

const pipeline = createImportPipeline({
  repo,
  putBookFile,
  getFileStore: fileStore,
  makeBookId: (name, size, salt) => makeBookId(name, size, Number(salt)),
  probes,
  setBookCover: (id, cover) => setBookCover(repo, id, cover),
});

const bus = new ProgressBus();

/** The single-book package code (and its ZIP reader) loads when a package is first written or read. */
let packagesLoading: Promise<BookPackages> | undefined;
const loadPackages = () =>
  (packagesLoading ??= import("./package/bookPackage").then((m) =>
    m.createBookPackages({ repo, readFile: (ref) => getFileStore().read(ref), putBookFile, makeBookId, formatSize }),
  ));

/** Single-book packages: write one book with its annotations to a ZIP, and read and import one. */
export const bookPackages = {
  exportBookPackage: async (...args: Parameters<BookPackages["exportBookPackage"]>) => (await loadPackages()).exportBookPackage(...args),
  readBookPackage: async (bytes: Uint8Array) => (await loadPackages()).readBookPackage(bytes),
  importBookPackage: async (pkg: BookPackage) => (await loadPackages()).importBookPackage(pkg),
  packageSizeCheck: async (bookId: string) => (await loadPackages()).packageSizeCheck(bookId),
};

const batch = createBatchImport({
  pipeline,
  repo,
  bus,
  formatSize,
  alert: (m) => window.alert(m),
  logImportFailure,
  readFile: (ref) => getFileStore().read(ref),
  triggerOcrAfterImport,
  // Reloading drops the in-memory store: it happens only once everything is written out. When the save
  // fails the page stays (the store tries again with the next change) and the shelf shows what came in.
  reloadAfterPersist: () => {
    void saveEverythingNow().then(
      () => window.location.reload(),
      (err) => {
        console.error("[import] saving before reload failed", err);
        repo.notifyDataChanged();
      },
    );
  },
  persist: () => saveEverythingNow(),
  packages: bookPackages,
});

const dialog = createImportDialog({
  isDesktop: isDesktopRuntime,
  openNative: (opts) => openNativeDialog({ ...opts, multiple: true }),
  importPaths: batch.importBookPaths,
  importFiles: batch.importFiles,
  // files chosen after the picker had settled still land on the shelf
  onLateImport: () => repo.notifyDataChanged(),
});

export const importBookFile = pipeline.importBookFile;
export const importBookFromPath = pipeline.importBookFromPath;
export const importFiles = batch.importFiles;
/** A downloaded book's bytes into the library, with the picked-file checks; resolves to the new book. */
export const importBookBlob = batch.importBookBlob;
export const openImportDialog = dialog.openImportDialog;
export const onImportProgress = bus.subscribe.bind(bus);

setDefaultShelfServices(() => ({
  listBooks: () => repo.listBooks(),
  getProgress: (id) => repo.getProgress(id),
  listProgress: () => [...repo.listProgress()],
  removeBook: (id) => repo.removeBook(id),
  removeFile: (ref, id) => getFileStore().remove(ref, id),
  queueBookDeletes,
  health: {
    isFilesystemPath,
    bookMetadata,
    read: (ref) => getFileStore().read(ref),
  },
  checkStorageWarning: async () => {
    const w = await checkStorageWarning();
    return { warn: w.warn, text: w.text, usage: w.usage.usage };
  },
  cleanupOrphans: () => cleanupOrphans(),
  openImportDialog,
  importFiles,
  importPaths: batch.importBookPaths,
  onImportProgress,
  confirm: (m) => window.confirm(m),
}));

export { Bookshelf, type BookshelfProps } from "./shelf/Bookshelf";
export { RecentBooks } from "./shelf/RecentBooks";
export { BookCover } from "./covers/BookCover";
export { pickCoverPalette, coverKey, BOOK_COVER_PALETTES } from "./covers/palette";
export { formatBadge } from "./covers/title";
export { formatFromName, IMPORT_EXTENSIONS } from "./import/formats";
export { classifyImportError, } from "./import/classify";
export { importErrorMessage } from "./import/messages";
export { stepProgress, batchProgress, type ImportProgress } from "./import/progress";
export { isLargeImport, LARGE_IMPORT_BYTES, COVER_SCAN_MAX_BYTES, PDF_PROBE_MAX_BYTES, OOM_SIZE_BYTES, MAX_IMPORT_BYTES } from "./import/limits";
export { setBookCover };
/** Storage maintenance for the settings page: the usage text, and the records removed books left behind. */
export { checkStorageWarning, cleanupOrphans, countOrphans, orphanTotal };
export type { BookPackage, ExportedBookPackage } from "./package/bookPackage";
export type { BookPackageManifest } from "./package/manifest";
