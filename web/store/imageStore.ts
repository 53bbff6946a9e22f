// Database images in IndexedDB: one base image per account space under "main-db:<space>", with the changes
// saved since then beside it.
import type { ChangeRecord, StoredSpace } from "./changeLog";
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

/** What one write does in its transaction. */
export type WriteOp =
  | { put: IDBValidKey; value: unknown }
  /** Drops the space's change records up to `upTo` (Infinity: all). */
  | { removeRecords: { key: string; upTo: number } }
  /** Aborts the write unless the space's base is still the one read (its generation). */
  | { expectBase: { key: string; gen: string } };

/** Where a space's base records which change records it includes. */
const metaKey = (key: string): IDBValidKey => [key, 0];

/** The writes that make `bytes` a space's base, including its records up to `upTo` (dropped). */
export function baseOps(key: string, bytes: Uint8Array, upTo: number, dropAll = false): WriteOp[] {
  const gen = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
  return [
    { put: key, value: bytes },
    { put: metaKey(key), value: { upTo, gen } },
    { removeRecords: { key, upTo: dropAll ? Infinity : upTo } },
  ];
}

export function recordOps(key: string, record: ChangeRecord): WriteOp[] {
  return [{ put: [key, record.seq], value: record }];
}

/**
 * Database images in IndexedDB. A space keeps its base image under its key, and the changes saved since then
 * as numbered records under [key, seq] beside it (with [key, 0] naming the last record the base includes);
 * every write is one transaction, so a save lands whole or not at all.
 */
export class DbImageStore {
  /** A connection kept open so that writes are issued at once, also inside a page-hide event. */
  private kept: IDBDatabase | null = null;

  constructor(
    private readonly idb: IdbSource = defaultIdb,
    private readonly ranges: () => typeof IDBKeyRange = () => IDBKeyRange,
  ) {}

  /** Every change record of a space, or those up to `seq`. */
  private recordRange(key: string, seq = Infinity): IDBKeyRange {
    return this.ranges().bound([key, 1], [key, seq]);
  }

  /** Opens and keeps a connection so that later writes issue their transaction before returning. */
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
      // saves then open their own connection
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

  private async reading<T>(work: (store: IDBObjectStore) => Promise<T>, fallback: T): Promise<T> {
    let db: IDBDatabase | null = null;
    try {
      db = await this.open();
      if (!db) return fallback;
      return await work(db.transaction(STORE, "readonly").objectStore(STORE));
    } catch {
      return fallback;
    } finally {
      db?.close();
    }
  }

  /** The stored base image, or null when missing, when IndexedDB is missing or when the read fails. */
  read(key: string): Promise<Uint8Array | null> {
    return this.reading(async (store) => asBytes(await request(store.get(key))), null);
  }

  /** A space as stored: base image, what it includes, and its change records (none when unreadable). */
  readSpace(key: string): Promise<StoredSpace> {
    const none: StoredSpace = { image: null, upTo: 0, gen: "", records: [] };
    return this.reading(async (store) => {
      const [image, meta, records] = await Promise.all([
        request(store.get(key)),
        request(store.get(metaKey(key))),
        request(store.getAll(this.recordRange(key))),
      ]);
      const m = (meta ?? {}) as { upTo?: unknown; gen?: unknown };
      const upTo = Number(m.upTo ?? 0);
      return {
        image: asBytes(image),
        upTo: Number.isFinite(upTo) ? upTo : 0,
        gen: typeof m.gen === "string" ? m.gen : "",
        records: records as ChangeRecord[],
      };
    }, none);
  }

  /** Stores `bytes` as the space's whole base and drops its change records; nothing without IndexedDB. */
  write(key: string, bytes: Uint8Array): Promise<void> {
    return this.run(key, baseOps(key, bytes, 0, true));
  }

  /**
   * Runs the writes in one transaction; a failed or aborted transaction rejects. On the kept connection the
   * transaction is issued before this returns, so a page that goes away right after still gets it.
   */
  async run(_key: string, ops: WriteOp[]): Promise<void> {
    const tx = this.keptTransaction();
    if (tx) return this.apply(tx, ops);
    const db = await this.open();
    if (!db) return;
    try {
      await this.apply(db.transaction(STORE, "readwrite"), ops);
    } finally {
      db.close();
    }
  }

  /** Issues the writes at once on the kept connection; false when there is none (take `run` then). */
  runSync(_key: string, ops: WriteOp[]): Promise<void> | null {
    const tx = this.keptTransaction();
    return tx ? this.apply(tx, ops) : null;
  }

  private keptTransaction(): IDBTransaction | null {
    const kept = this.kept;
    if (!kept) return null;
    try {
      return kept.transaction(STORE, "readwrite");
    } catch {
      if (this.kept === kept) this.kept = null;
      return null;
    }
  }

  /** Issues the operations on the transaction; settles when it completes or fails. */
  private apply(tx: IDBTransaction, ops: WriteOp[]): Promise<void> {
    const done = new Promise<void>((ok, fail) => {
      tx.oncomplete = () => ok();
      tx.onerror = () => fail(tx.error ?? new Error("IndexedDB write failed"));
      tx.onabort = () => fail(tx.error ?? new Error("IndexedDB write aborted"));
    });
    const store = tx.objectStore(STORE);
    for (const op of ops) {
      if ("put" in op) store.put(op.value, op.put);
      else if ("removeRecords" in op) store.delete(this.recordRange(op.removeRecords.key, op.removeRecords.upTo));
      else {
        const { key, gen } = op.expectBase;
        const meta = store.get(metaKey(key));
        meta.onsuccess = () => {
          const stored = (meta.result as { gen?: unknown } | undefined)?.gen ?? "";
          if (stored !== gen) tx.abort();
        };
      }
    }
    // A write that checks the base first must stay open for the check's answer; the others commit at once.
    const checks = ops.some((op) => "expectBase" in op);
    if (this.issued(tx) && !checks) (tx as IDBTransaction & { commit?: () => void }).commit?.();
    return done;
  }

  /** Called once a write's operations are issued, before it commits; false when it was ended here (tests). */
  protected issued(_tx: IDBTransaction): boolean {
    return true;
  }
}

function asBytes(value: unknown): Uint8Array | null {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return null;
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

  /** The space as stored; the local space falls back to the legacy single-space image, copied over once. */
  async load(): Promise<StoredSpace> {
    const own = await this.images.readSpace(this.key);
    if (own.image || own.records.length > 0 || this.accountId !== null) return own;
    const legacy = await this.images.read(LEGACY_KEY);
    if (legacy) await this.images.write(this.key, legacy);
    return { ...(await this.images.readSpace(this.key)), image: legacy };
  }
}
