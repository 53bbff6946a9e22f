// One book file into one library book: decide the format, check the container where that is cheap,
// write the row, store the bytes, then fill title, author, page count and cover from the file.
import type { BookFileStore, BookMeta, BookRepo, Probes } from "../types";
import { withBookId } from "./classify";
import { formatModule } from "../../formats/registry";
import { baseName, formatFromName, stripExtension, type BookFormat } from "./formats";
import { COVER_SCAN_MAX_BYTES, PDF_PROBE_MAX_BYTES } from "./limits";
import { MSG_EMPTY_FILE, MSG_PATH_IMPORT_DESKTOP_ONLY, MSG_UNSUPPORTED_FORMAT } from "./messages";
import { stepProgress, type ImportProgress } from "./progress";

export interface PipelineDeps {
  repo: BookRepo;
  putBookFile(id: string, blob: Blob): Promise<void>;
  getFileStore(): BookFileStore;
  makeBookId(name: string, size: number, salt: number | string): string;
  probes: Probes;
  setBookCover(id: string, cover: string): boolean;
  now?: () => number;
}

/** What `importBookFile` reads: a Blob, or anything with a size and byte slices. */
export type BookBlob = Pick<Blob, "size" | "slice" | "arrayBuffer">;

async function head(blob: BookBlob, n: number): Promise<Uint8Array> {
  return new Uint8Array(await blob.slice(0, n).arrayBuffer());
}

export function createImportPipeline(deps: PipelineDeps) {
  const now = deps.now ?? Date.now;

  async function fillPdfMetadata(book: BookMeta, blob: BookBlob): Promise<void> {
    if (book.size > PDF_PROBE_MAX_BYTES) return;
    const probe = await deps.probes.probePdfForImport(blob as Blob);
    const list = deps.repo.listBooks();
    const row = list.find((b) => b.id === book.id);
    if (!row) return;
    let changed = false;
    if (probe.title && probe.title !== row.title) (row.title = probe.title), (changed = true);
    if (probe.author && probe.author !== row.author) (row.author = probe.author), (changed = true);
    if (probe.pageCount > 0 && probe.pageCount !== row.pageCount) (row.pageCount = probe.pageCount), (changed = true);
    if (probe.cover && !row.cover) (row.cover = probe.cover), (changed = true);
    if (changed) deps.repo.saveBooks(list);
  }

  async function fillEmbeddedCover(book: BookMeta, blob: BookBlob): Promise<void> {
    if (book.size > COVER_SCAN_MAX_BYTES) return;
    const cover = await deps.probes.extractEmbeddedCover(book, blob as Blob);
    if (cover) deps.setBookCover(book.id, cover);
  }

  /** Extraction never fails an import: a probe that throws just leaves the book as it is. */
  async function quietly(work: () => Promise<void>): Promise<void> {
    try {
      await work();
    } catch (err) {
      console.warn("[import] metadata extraction failed", err);
    }
  }

  /** The format's check before anything is stored: its refusal by the first bytes, or its probe (MOBI). */
  async function checkContainer(format: BookFormat, blob: BookBlob, report: (p: ImportProgress) => void) {
    const mod = formatModule(format);
    const check = mod.importSteps?.check;
    if (!check) return null;
    report(stepProgress("probing"));
    if (check === "head") {
      const refusal = mod.refuse?.(await head(blob, 1024), blob.size);
      if (refusal) throw new Error(refusal);
      return null;
    }
    const probe = await deps.probes.probeMobiForImport(new Uint8Array(await blob.arrayBuffer()));
    if (!probe.ok) throw new Error(probe.reason);
    return probe;
  }

  async function importBookFile(
    name: string,
    blob: BookBlob,
    format?: BookFormat | null,
    onProgress?: (p: ImportProgress) => void,
  ): Promise<BookMeta> {
    const report = (p: ImportProgress) => onProgress?.(p);
    const fmt = format ?? formatFromName(name);
    if (!fmt) throw new Error(MSG_UNSUPPORTED_FORMAT(name));
    if (blob.size === 0) throw new Error(MSG_EMPTY_FILE);
    report(stepProgress("reading"));
    const mobi = await checkContainer(fmt, blob, report);

    const t = now();
    const book: BookMeta = {
      id: deps.makeBookId(name, blob.size, t),
      title: mobi?.title || stripExtension(name),
      author: mobi?.author || "",
      format: fmt,
      size: blob.size,
      pageCount: mobi?.pageCount || 0,
      cover: mobi?.cover || null,
      addedAt: t,
      lastReadAt: t,
      sourceRef: "",
    };
    book.sourceRef = book.id;
    // The row goes in before the bytes; from here on a failure names the row so the caller can drop it.
    deps.repo.upsertBook({ ...book });
    try {
      report(stepProgress("writing"));
      await deps.putBookFile(book.id, blob as Blob);
      report(stepProgress("extracting"));
      const read = formatModule(fmt).importSteps?.read;
      if (read === "comic-cover") {
        await quietly(async () => {
          const cover = await deps.probes.comicCoverThumbnail(blob as Blob);
          if (cover) deps.setBookCover(book.id, cover);
        });
      } else if (read === "metadata") {
        await quietly(() => fillPdfMetadata(book, blob));
      } else if (read === "cover") {
        await quietly(() => fillEmbeddedCover(book, blob));
      }
      report(stepProgress("done"));
    } catch (err) {
      throw withBookId(err, book.id);
    }
    return book;
  }

  async function importBookFromPath(path: string): Promise<BookMeta> {
    const name = baseName(path);
    const fmt = formatFromName(name);
    if (!fmt) throw new Error(MSG_UNSUPPORTED_FORMAT(name));
    const store = deps.getFileStore();
    if (typeof store.ingestPath !== "function") throw new Error(MSG_PATH_IMPORT_DESKTOP_ONLY);
    const fresh: BookMeta = { ...(await store.ingestPath(path, fmt)), format: fmt };
    if (fresh.size === 0) {
      // the host has indexed the file already: take that back before refusing it
      await quietly(async () => void (await store.remove(fresh.sourceRef, fresh.id)));
      throw new Error(MSG_EMPTY_FILE);
    }
    const book = keepUserChoices(fresh, deps.repo.listBooks().find((b) => b.id === fresh.id));
    deps.repo.upsertBook({ ...book });

    const readWithin = async (limit: number, fill: (b: BookMeta, blob: Blob) => Promise<void>) => {
      if (book.size > limit) return;
      await quietly(async () => fill(book, await store.read(book.sourceRef)));
    };
    const read = formatModule(fmt).importSteps?.read;
    if (read === "metadata") await readWithin(PDF_PROBE_MAX_BYTES, fillPdfMetadata);
    else if (read) await readWithin(COVER_SCAN_MAX_BYTES, fillEmbeddedCover);
    return book;
  }

  return { importBookFile, importBookFromPath, fillPdfMetadata, fillEmbeddedCover };
}

/**
 * Importing the same path again yields the same id: the fresh record keeps what the user (or an
 * earlier extraction) already put on the row — the chosen text encoding, the cover and the page count —
 * unless the new import supplies them.
 */
export function keepUserChoices(fresh: BookMeta, existing: BookMeta | undefined): BookMeta {
  if (!existing) return fresh;
  const book = { ...fresh };
  if (book.encoding === undefined && existing.encoding !== undefined) book.encoding = existing.encoding;
  if (!book.cover && existing.cover) book.cover = existing.cover;
  if (!book.pageCount && existing.pageCount) book.pageCount = existing.pageCount;
  return book;
}

export type ImportPipeline = ReturnType<typeof createImportPipeline>;
