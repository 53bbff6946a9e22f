// The host's book commands, as the page calls them. Failures reject with the host's plain
// `CommandError` record ({code, message}); outside the desktop host the bridge rejects every call.
import { invoke, type CommandError } from "./bridge";

/** The host's record of a book file (keys as the host sends them). */
export interface BookFileEntry {
  id: string;
  path: string;
  size: number;
  mtime_ms: number;
  /** SHA-256 of the first MiB and the size, 64 lower-case hex digits; null when unreadable. */
  sha256: string | null;
  imported_at: number;
}

export const BOOK_ERROR = {
  pathNotFound: 10001,
  tooLarge: 10002,
  notAFile: 10004,
  readFailed: 10010,
  database: 10100,
} as const;

/** A reply of bytes as an ArrayBuffer, whatever form the transport delivered it in. */
export function toArrayBuffer(reply: unknown): ArrayBuffer {
  if (reply instanceof ArrayBuffer) return reply;
  if (ArrayBuffer.isView(reply)) {
    const view = new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength);
    return view.slice().buffer;
  }
  if (Array.isArray(reply)) return Uint8Array.from(reply as number[]).buffer;
  throw { code: BOOK_ERROR.readFailed, message: "unexpected reply for read_book_bytes" } satisfies CommandError;
}

/** A stretch of a book file: `length` bytes from `offset`, or up to the end without a length. */
export interface BookByteRange {
  offset: number;
  length?: number;
}

/** How the book commands reach the host (the page bridge; tests pass their own). */
export type BookInvoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

/** The host's four book commands over `call`. */
export function bookCommands(call: BookInvoke = invoke) {
  return {
    /**
     * The file at `path`, read by the host: whole, or `length` bytes from `offset` (up to the end without a
     * length; fewer where the file ends, none from past its end).
     */
    async readBookBytes(path: string, range?: BookByteRange): Promise<ArrayBuffer> {
      const args = range ? { path, offset: range.offset, ...(range.length === undefined ? {} : { length: range.length }) } : { path };
      return toArrayBuffer(await call("read_book_bytes", args));
    },
    /** Size, modification time and fingerprint of the file at `path`; nothing is recorded. */
    bookMetadata(path: string): Promise<BookFileEntry> {
      return call("book_metadata", { path }) as Promise<BookFileEntry>;
    },
    /** Records the file at `path` under the book id `id` in the host's book file index. */
    importBookFromPath(id: string, path: string): Promise<BookFileEntry> {
      return call("import_book_from_path", { id, path }) as Promise<BookFileEntry>;
    },
    /** Forgets the book's index entry; the file on disk is untouched. */
    async deleteBookLink(bookId: string): Promise<null> {
      await call("delete_book_link", { bookId });
      return null;
    },
  };
}

export type BookCommands = ReturnType<typeof bookCommands>;

export const { readBookBytes, bookMetadata, importBookFromPath, deleteBookLink } = bookCommands();
