// Fakes of the store, the file stores and the probes for the library's tests.
import type { BookFileStore, BookMeta, BookRepo, Probes } from "./types";
import { NO_PROBES } from "./types";
import type { PipelineDeps } from "./import/pipeline";
import { setBookCover } from "./covers/setBookCover";

export class FakeRepo implements BookRepo {
  books: BookMeta[] = [];
  calls: string[] = [];
  listBooks() {
    return [...this.books].sort((a, b) => (b.lastReadAt ?? 0) - (a.lastReadAt ?? 0) || b.addedAt - a.addedAt);
  }
  saveBooks(list: BookMeta[]) {
    this.books = [...list];
  }
  upsertBook(book: BookMeta) {
    this.calls.push("upsertBook:" + book.id);
    const i = this.books.findIndex((b) => b.id === book.id);
    const stamped = { ...book, updatedAt: 1, syncVersion: (book.syncVersion ?? 0) + 1 };
    if (i >= 0) this.books[i] = stamped;
    else this.books.unshift(stamped);
    return this.listBooks();
  }
  removeBook(id: string) {
    this.calls.push("removeBook:" + id);
    this.books = this.books.filter((b) => b.id !== id);
  }
}

export function fakeMakeBookId(name: string, size: number, salt: number | string): string {
  let h = 0;
  for (const c of `${name}|${size}|${salt}`) h = (Math.imul(h, 31) + c.charCodeAt(0)) >>> 0;
  return "bk" + h.toString(36);
}

/** A Blob-like file whose `size` is whatever the test says, backed by a few real bytes. */
export function sizedBlob(bytes: Uint8Array | string, size: number): Blob {
  const real = new Blob([typeof bytes === "string" ? new TextEncoder().encode(bytes) : (bytes as Uint8Array<ArrayBuffer>)]);
  return {
    size,
    type: "",
    slice: (a?: number, b?: number) => real.slice(a, b),
    arrayBuffer: () => real.arrayBuffer(),
    text: () => real.text(),
    stream: () => real.stream(),
  } as Blob;
}

export function namedFile(name: string, bytes: Uint8Array | string, size?: number): Blob & { name: string } {
  const blob = size === undefined ? new Blob([typeof bytes === "string" ? new TextEncoder().encode(bytes) : (bytes as Uint8Array<ArrayBuffer>)]) : sizedBlob(bytes, size);
  return Object.assign(blob, { name });
}

export function pdfBytes(offset = 0): Uint8Array<ArrayBuffer> {
  const b = new Uint8Array(Math.max(offset + 16, 64)).fill(0x20);
  b.set(new TextEncoder().encode("%PDF-1.7"), offset);
  return b;
}

export interface FakeLibrary {
  repo: FakeRepo;
  files: Map<string, Blob>;
  store: BookFileStore & { log: string[] };
  probes: Probes & { calls: string[] };
  deps: PipelineDeps;
}

export function fakeLibrary(opts: { desktop?: boolean; probes?: Partial<Probes>; now?: number } = {}): FakeLibrary {
  const repo = new FakeRepo();
  const files = new Map<string, Blob>();
  const calls: string[] = [];
  const log: string[] = [];
  const probes: Probes & { calls: string[] } = {
    calls,
    probeMobiForImport: NO_PROBES.probeMobiForImport,
    probePdfForImport: async (b) => (calls.push("pdf"), { title: "", author: "", pageCount: 0, cover: "" }),
    comicCoverThumbnail: async () => (calls.push("comic"), "data:image/jpeg;base64,comic"),
    extractEmbeddedCover: async (book) => (calls.push("embedded"), book.cover ?? "data:image/jpeg;base64,emb"),
    ...opts.probes,
  };
  const store: BookFileStore & { log: string[] } = {
    log,
    async read(ref) {
      log.push("read:" + ref);
      const f = files.get(ref);
      if (!f) throw new Error("Book file not found in idb: " + ref);
      return f;
    },
    remove(ref, bookId) {
      log.push(`remove:${ref}:${bookId}`);
      files.delete(ref);
    },
  };
  let t = opts.now ?? 1_700_000_000_000;
  const deps: PipelineDeps = {
    repo,
    putBookFile: async (id, blob) => void files.set(id, blob),
    getFileStore: () => store,
    makeBookId: fakeMakeBookId,
    probes,
    setBookCover: (id, cover) => setBookCover(repo, id, cover),
    now: () => t++,
  };
  return { repo, files, store, probes, deps };
}
