// The page's book-file store: in a browser every book's bytes live in IndexedDB; in the desktop program a
// book imported by path is read in place through the host, and books that arrived as bytes use IndexedDB.
import { invoke as hostInvoke, isDesktopRuntime } from "../../shell/host/bridge";
import { deleteBookFile, getBookFile, putBookFile } from "./bookFiles";
import { fingerprintSalt, makeBookId } from "./bookId";
import { isFilesystemPath } from "./sniff";
import type { BookFormat, BookMeta } from "../records";

export { isDesktopRuntime };

export type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;


export interface FileStore {
  read(ref: string): Promise<Blob>;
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

/** A raw-byte host reply arrives as an ArrayBuffer, a typed array or a plain list of byte values. */
function bytesToBlob(reply: unknown): Blob {
  if (reply instanceof ArrayBuffer) return new Blob([reply]);
  if (ArrayBuffer.isView(reply)) {
    const view = new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength);
    return new Blob([view.slice()]);
  }
  if (Array.isArray(reply)) return new Blob([Uint8Array.from(reply as number[])]);
  throw new Error("read_book_bytes: unexpected reply");
}

export class WebFileStore implements FileStore {
  read(ref: string): Promise<Blob> {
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
  constructor(
    private readonly invoke: Invoke = hostInvoke as Invoke,
    private readonly now: () => number = Date.now,
  ) {}

  async read(ref: string): Promise<Blob> {
    if (!isFilesystemPath(ref)) return readFromIdb(ref);
    try {
      return bytesToBlob(await this.invoke("read_book_bytes", { path: ref }));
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
      await this.invoke("delete_book_link", { bookId });
    } catch (err) {
      console.warn("[fileStore] delete_book_link failed:", bookId, err);
    }
    await deleteBookFile(ref).catch(() => undefined);
  }

  async ingestPath(path: string, format: BookFormat): Promise<BookMeta> {
    const meta = (await this.invoke("book_metadata", { path })) as { size?: number; sha256?: string | null };
    const size = Number(meta?.size ?? 0);
    const last = path.split(/[/\\]/).pop() ?? "";
    const name = last === "" ? path : last;
    const salt = meta?.sha256 ? fingerprintSalt(meta.sha256) : this.now();
    const id = makeBookId(name, size, salt);
    await this.invoke("import_book_from_path", { id, path });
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

let store: FileStore | null = null;

/** The page's one book-file store, made on first use. */
export function getFileStore(): FileStore {
  store ??= isDesktopRuntime() ? new DesktopFileStore() : new WebFileStore();
  return store;
}
