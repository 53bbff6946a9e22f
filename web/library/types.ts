// The services the library needs from the store, the file stores, the host and the format probes.
// They are passed in, so the import and the shelf run against fakes in tests; `services.ts` wires
// the real modules.
import type { MobiProbe, PdfProbe } from "../formats";
import type { BookMeta } from "../store/records";

export type { BookMeta };

/** The record `ingestPath` builds; its format is the one the caller passed. */
export type IngestedBook = Omit<BookMeta, "format"> & { format: string };

export interface BookRepo {
  listBooks(): BookMeta[];
  saveBooks(list: BookMeta[]): unknown;
  upsertBook(book: BookMeta): unknown;
  removeBook(id: string): unknown;
}

export interface BookFileStore {
  read(ref: string): Promise<Blob>;
  remove(ref: string, bookId: string): Promise<unknown> | unknown;
  /** Desktop only: registers a file on disk with the host and builds its record (not yet stored). */
  ingestPath?(path: string, format: string): Promise<IngestedBook>;
}

export type { MobiProbe, PdfProbe };

/** Format probes and cover makers; formats without a probe yet answer with empty values. */
export interface Probes {
  /** The check of a MOBI/AZW3 file before it is stored; the cover thumbnail comes along when it has one. */
  probeMobiForImport(bytes: Uint8Array): Promise<MobiProbe & { cover?: string }> | (MobiProbe & { cover?: string });
  probePdfForImport(blob: Blob): Promise<PdfProbe>;
  comicCoverThumbnail(blob: Blob): Promise<string>;
  extractEmbeddedCover(book: BookMeta, blob: Blob): Promise<string>;
}

export const NO_PROBES: Probes = {
  probeMobiForImport: () => ({ ok: true, reason: "", title: "", author: "", pageCount: 0, kf8: false }),
  probePdfForImport: async () => ({ title: "", author: "", pageCount: 0, cover: "" }),
  comicCoverThumbnail: async () => "",
  extractEmbeddedCover: async (book) => book.cover ?? "",
};
