// The page's book-file store: in a browser every book's bytes live in IndexedDB; in the desktop program a
// book imported by path is read in place through the host, and books that arrived as bytes use IndexedDB.
import type { RangedBytes } from "../../formats";
import { isDesktopRuntime } from "../../host/bridge";
import { bookCommands, type BookCommands, type BookFileEntry, type BookInvoke } from "../../host/books";
import { deleteBookFile, getBookFile, putBookFile } from "./bookFiles";
import { fingerprintSalt, makeBookId } from "./bookId";
import { isFilesystemPath } from "./paths";
import type { BookFormat, BookMeta } from "../records";

export { isDesktopRuntime };

export type Invoke = BookInvoke;

/**
 * A book file's bytes as the reader takes them: a Blob from IndexedDB, the host's ArrayBuffer as it came, or
 * the host's file read in stretches.
 */
export type StoredBookBytes = Blob | ArrayBuffer | RangedBytes;

export interface FileStore {
  read(ref: string): Promise<Blob>;
  /**
   * The bytes for opening the book, without copying them into a Blob (a book may be 200 MiB). With `head`,
   * for a loader that opens from the file's first bytes: a file on disk comes as stretches the host reads,
   * its first `head` bytes read already (a stored Blob is read in stretches as it is).
   */
  readBook(ref: string, head?: number): Promise<StoredBookBytes>;
  put(key: string, blob: Blob): Promise<void>;
  remove(ref: string, bookId?: string): Promise<void>;
  /** Desktop only: registers a file on disk as a book; storing the record is the caller's step. */
  ingestPath?(path: string, format: BookFormat): Promise<BookMeta>;
}

async function readFromIdb(ref: string): Promise<Blob> {
  const blob = await getBookFile(ref);
  if (!blob) throw new Error("Book file not found in idb: " + ref);
  return blob;
}

export class WebFileStore implements FileStore {
  read(ref: string): Promise<Blob> {
    return readFromIdb(ref);
  }
  readBook(ref: string, _head?: number): Promise<StoredBookBytes> {
    return readFromIdb(ref);
  }
  put(key: string, blob: Blob): Promise<void> {
    return putBookFile(key, blob);
  }
  remove(ref: string, _bookId?: string): Promise<void> {
    return deleteBookFile(ref);
  }
}

export class DesktopFileStore implements FileStore {
  private readonly host: BookCommands;

  /** `invoke` replaces the page bridge (tests). */
  constructor(
    invoke?: Invoke,
    private readonly now: () => number = Date.now,
  ) {
    this.host = bookCommands(invoke);
  }

  async read(ref: string): Promise<Blob> {
    const bytes = await this.readBook(ref); // whole: a Blob or an ArrayBuffer
    return bytes instanceof Blob ? bytes : new Blob([bytes as ArrayBuffer]);
  }

  async readBook(ref: string, head?: number): Promise<StoredBookBytes> {
    if (!isFilesystemPath(ref)) return readFromIdb(ref);
    try {
      if (head === undefined) return await this.host.readBookBytes(ref);
      const first = new Uint8Array(await this.host.readBookBytes(ref, { offset: 0, length: head }));
      return hostFileRanges(this.host, ref, first, head);
    } catch (err) {
      // The file moved or vanished: a copy the user supplied again is kept under the same key.
      const copy = await getBookFile(ref).catch(() => null);
      if (copy) return copy;
      throw err;
    }
  }

  put(key: string, blob: Blob): Promise<void> {
    return putBookFile(key, blob);
  }

  async remove(ref: string, bookId: string = ref): Promise<void> {
    try {
      await this.host.deleteBookLink(bookId);
    } catch (err) {
      console.warn("[fileStore] delete_book_link failed:", bookId, err);
    }
    await deleteBookFile(ref).catch(() => undefined);
  }

  async ingestPath(path: string, format: BookFormat): Promise<BookMeta> {
    const meta: Partial<BookFileEntry> = await this.host.bookMetadata(path);
    const size = Number(meta?.size ?? 0);
    const last = path.split(/[/\\]/).pop() ?? "";
    const name = last === "" ? path : last;
    const salt = meta?.sha256 ? fingerprintSalt(meta.sha256) : this.now();
    const id = makeBookId(name, size, salt);
    await this.host.importBookFromPath(id, path);
    const now = this.now();
    const dot = name.lastIndexOf(".");
    return {
      id,
      title: dot > 0 ? name.slice(0, dot) : name,
      author: "",
      format,
      size,
      pageCount: 0,
      cover: null,
      addedAt: now,
      lastReadAt: now,
      sourceRef: path,
    };
  }
}

/**
 * A file on disk read in stretches by the host, its first bytes (`first`, `asked` of them asked for) read
 * already: stretches within them come from memory, and all of them when the file was shorter.
 */
function hostFileRanges(host: BookCommands, path: string, first: Uint8Array, asked: number): RangedBytes {
  const whole = first.length < asked;
  return {
    async read(offset, length) {
      const end = length === undefined ? Infinity : offset + length;
      if (whole || end <= first.length) return first.subarray(Math.min(offset, first.length), Math.min(end, first.length));
      return new Uint8Array(await host.readBookBytes(path, length === undefined ? { offset } : { offset, length }));
    },
  };
}

let store: FileStore | null = null;

/** The page's one book-file store, made on first use. */
export function getFileStore(): FileStore {
  store ??= isDesktopRuntime() ? new DesktopFileStore() : new WebFileStore();
  return store;
}
