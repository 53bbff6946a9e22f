// Database images in IndexedDB: one image per account space under "main-db:<space>".
const DB_NAME = "qm-main-sqlite";
const STORE = "sqlite";
export const LEGACY_KEY = "main-db";
export const LOCAL_SPACE = "__local__";

/** The account id a space name stands for: null for the local space (no, empty or "__local__" id). */
export function normalizeSpace(accountId: string | null | undefined): string | null {
  const id = (accountId ?? "").trim();
  return id === "" || id === LOCAL_SPACE ? null : id;
}

export function spaceKey(accountId: string | null | undefined): string {
  return "main-db:" + (normalizeSpace(accountId) ?? LOCAL_SPACE);
}

type IdbSource = () => IDBFactory | undefined;

const defaultIdb: IdbSource = () => (typeof indexedDB === "undefined" ? undefined : indexedDB);

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((ok, fail) => {
    req.onsuccess = () => ok(req.result);
    req.onerror = () => fail(req.error ?? new Error("IndexedDB request failed"));
  });
}

/** Key-value store of database images. Every call opens IndexedDB and closes it when done. */
export class DbImageStore {
  /** A connection kept open for `writeSync`, the save that must start inside a page-hide event. */
  private kept: IDBDatabase | null = null;

  constructor(private readonly idb: IdbSource = defaultIdb) {}

  /** Opens and keeps a connection so that a later `writeSync` can issue its write at once. */
  async keepOpen(): Promise<void> {
    if (this.kept) return;
    try {
      const db = await this.open();
      if (!db) return;
      db.onversionchange = () => {
        db.close();
        if (this.kept === db) this.kept = null;
      };
      db.onclose = () => {
        if (this.kept === db) this.kept = null;
      };
      this.kept = db;
    } catch {
      // saves then only take the ordinary path
    }
  }

  /**
   * Issues the write synchronously on the kept connection, so that it is under way before the page goes
   * away; false when there is no kept connection (the caller then takes the ordinary path).
   */
  writeSync(key: string, bytes: Uint8Array): boolean {
    if (!this.kept) return false;
    try {
      const tx = this.kept.transaction(STORE, "readwrite");
      tx.objectStore(STORE).put(bytes, key);
      tx.commit?.();
      return true;
    } catch {
      this.kept = null;
      return false;
    }
  }

  private async open(): Promise<IDBDatabase | null> {
    const factory = this.idb();
    if (!factory) return null;
    const req = factory.open(DB_NAME, 1);
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
    };
    return request(req);
  }

  /** The stored bytes, or null when missing, when IndexedDB is missing or when the read fails. */
  async read(key: string): Promise<Uint8Array | null> {
    let db: IDBDatabase | null = null;
    try {
      db = await this.open();
      if (!db) return null;
      const value: unknown = await request(db.transaction(STORE, "readonly").objectStore(STORE).get(key));
      if (value instanceof Uint8Array) return value;
      if (value instanceof ArrayBuffer) return new Uint8Array(value);
      return null;
    } catch {
      return null;
    } finally {
      db?.close();
    }
  }

  /**
   * Writes the bytes under the key; does nothing without IndexedDB; a failed write rejects. On the kept
   * connection the write is issued before this returns, so a page that goes away right after still gets it.
   */
  async write(key: string, bytes: Uint8Array): Promise<void> {
    const kept = this.kept;
    if (kept) {
      let tx: IDBTransaction | null = null;
      try {
        tx = kept.transaction(STORE, "readwrite");
      } catch {
        if (this.kept === kept) this.kept = null;
      }
      if (tx) return this.put(tx, key, bytes);
    }
    const db = await this.open();
    if (!db) return;
    try {
      await this.put(db.transaction(STORE, "readwrite"), key, bytes);
    } finally {
      db.close();
    }
  }

  private put(tx: IDBTransaction, key: string, bytes: Uint8Array): Promise<void> {
    return new Promise<void>((ok, fail) => {
      tx.objectStore(STORE).put(bytes, key);
      tx.oncomplete = () => ok();
      tx.onerror = () => fail(tx.error ?? new Error("IndexedDB write failed"));
      tx.onabort = () => fail(tx.error ?? new Error("IndexedDB write aborted"));
    });
  }
}

/** One space of the image store: the local space (null) or an account's. */
export class DbSpace {
  readonly accountId: string | null;
  readonly key: string;

  constructor(
    accountId: string | null | undefined,
    private readonly images: DbImageStore,
  ) {
    this.accountId = normalizeSpace(accountId);
    this.key = spaceKey(this.accountId);
  }

  /** The space's image; the local space falls back to the legacy single-space image, copied over once. */
  async load(): Promise<Uint8Array | null> {
    const own = await this.images.read(this.key);
    if (own || this.accountId !== null) return own;
    const legacy = await this.images.read(LEGACY_KEY);
    if (legacy) await this.images.write(this.key, legacy);
    return legacy;
  }

  save(bytes: Uint8Array): Promise<void> {
    return this.images.write(this.key, bytes);
  }

  /** Copies this space's stored image under another space's key; false when there is none. */
  copyTo(other: DbSpace): Promise<boolean> {
    return DbSpace.copy(this.images, this.key, other.key);
  }

  static async copy(images: DbImageStore, fromKey: string, toKey: string): Promise<boolean> {
    const bytes = await images.read(fromKey);
    if (!bytes) return false;
    await images.write(toKey, bytes);
    return true;
  }
}
