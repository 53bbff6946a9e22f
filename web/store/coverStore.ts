// Book covers in IndexedDB, beside the database images and not inside them: one record per book of a space,
// under [space key, book id], holding the cover's data URL and its reference. The `books.cover` column holds
// the reference once the record is stored (the data URL itself until then, as older images do); the
// repository's cache and every caller see the data URL.
const DB_NAME = "qm-covers";
const STORE = "covers";

/** What `books.cover` holds for a cover kept in the cover store. */
export const COVER_REF_PREFIX = "qm-cover:";

export interface CoverRecord {
  /** The reference the books row holds for this cover. */
  ref: string;
  /** The cover image as a data URL. */
  url: string;
}

export const isCoverRef = (v: unknown): v is string => typeof v === "string" && v.startsWith(COVER_REF_PREFIX);
export const isInlineCover = (v: unknown): v is string => typeof v === "string" && v.startsWith("data:");

/** A 53-bit hash of the text (two rounds of multiply-xor over its UTF-16 units), as hex. */
function hash53(text: string, seed: number): string {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(16);
}

/** The reference of a cover: its length and two hashes, so that a different cover gets a different one. */
export function coverRef(url: string): string {
  return COVER_REF_PREFIX + url.length.toString(36) + "-" + hash53(url, 1) + hash53(url, 7);
}

type IdbSource = () => IDBFactory | undefined;

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((ok, fail) => {
    req.onsuccess = () => ok(req.result);
    req.onerror = () => fail(req.error ?? new Error("IndexedDB request failed"));
  });
}

function completion(tx: IDBTransaction): Promise<void> {
  return new Promise((ok, fail) => {
    tx.oncomplete = () => ok();
    tx.onerror = () => fail(tx.error ?? new Error("IndexedDB write failed"));
    tx.onabort = () => fail(tx.error ?? new Error("IndexedDB write aborted"));
  });
}

/** The cover records of every space; without IndexedDB it holds nothing and writes fail. */
export class CoverStore {
  constructor(
    private readonly idb: IdbSource = () => (typeof indexedDB === "undefined" ? undefined : indexedDB),
    private readonly ranges: () => typeof IDBKeyRange = () => IDBKeyRange,
  ) {}

  private open(): Promise<IDBDatabase> {
    const factory = this.idb();
    if (!factory) return Promise.reject(new Error("IndexedDB is not available"));
    const req = factory.open(DB_NAME, 1);
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
    };
    return request(req);
  }

  /** Every key of a space: [space, any book id]. */
  private spaceRange(space: string): IDBKeyRange {
    return this.ranges().bound([space, ""], [space, []]);
  }

  private async within<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => Promise<T>): Promise<T> {
    const db = await this.open();
    try {
      const tx = db.transaction(STORE, mode);
      const done = completion(tx);
      const out = await work(tx.objectStore(STORE));
      await done;
      return out;
    } finally {
      db.close();
    }
  }

  /** The space's cover records by book id; rejects when they cannot be read. */
  readSpace(space: string): Promise<Map<string, CoverRecord>> {
    return this.within("readonly", async (store) => {
      const range = this.spaceRange(space);
      const [keys, values] = await Promise.all([request(store.getAllKeys(range)), request(store.getAll(range))]);
      const out = new Map<string, CoverRecord>();
      keys.forEach((k, i) => {
        const v = values[i] as Partial<CoverRecord> | undefined;
        if (Array.isArray(k) && typeof k[1] === "string" && typeof v?.ref === "string" && typeof v.url === "string") {
          out.set(k[1], { ref: v.ref, url: v.url });
        }
      });
      return out;
    });
  }

  /** Stores the records in one transaction: all of them or, on a failure, none. */
  put(space: string, records: ReadonlyMap<string, CoverRecord>): Promise<void> {
    if (records.size === 0) return Promise.resolve();
    return this.within("readwrite", async (store) => {
      for (const [id, r] of records) store.put({ ref: r.ref, url: r.url }, [space, id]);
    });
  }

  /** Removes the books' records in one transaction. */
  remove(space: string, ids: readonly string[]): Promise<void> {
    if (ids.length === 0) return Promise.resolve();
    return this.within("readwrite", async (store) => {
      for (const id of ids) store.delete([space, id]);
    });
  }

  /** Copies every record of one space into another (records of the other space with the same ids are replaced). */
  async copySpace(from: string, to: string): Promise<void> {
    if (from === to) return;
    const records = await this.readSpace(from);
    await this.put(to, records);
  }
}
