// Database images in IndexedDB: one base image per account space, stored in parts under
// ["main-db:<space>", "base", i], with the changes saved since then beside it. An image from before the parts
// is one value under "main-db:<space>" and still loads.
import { chainOf, cutChanges, recordBytes, type Change, type ChangeRecord, type StoredSpace } from "./changeLog";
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

/**
 * A base image is stored in parts of this size. WebKitGTK passes every IndexedDB value through the page's main
 * thread, also for a worker, and holds it there in proportion to the value's size: one 4 MB value held it for
 * 60–200 ms, a part for a few. Chromium stores a value whose serialized form reaches 64 KiB as a blob beside
 * the record, which costs its put three to four times as much: a part stays below that with room for the
 * serialization's own bytes.
 */
export const BASE_PART_BYTES = 60 * 1024;
/**
 * A change record larger than this is stored in pieces of about this size (as `recordBytes` counts: text as
 * UTF-8, numbers as 8 bytes). The serialized form differs (a tag and length per value, two bytes per
 * character of non-Latin text), so the limit leaves a quarter of room below Chromium's 64 KiB.
 */
export const RECORD_PIECE_BYTES = 48 * 1024;
/** The most change records a paced read takes at a time. */
const RECORD_BATCH = 16;
/**
 * How many base parts a paced read takes in one request. WebKitGTK passes a worker's reads through the page's
 * main thread, in a task that grows with the read: with eight parts (480 KiB) a request the page's longest
 * stretch during a request was 6-12 ms (median) and 9-17 ms (one in four), with four 0-9 and 0-10 ms, and
 * four a request read the base as fast in all (a request of eight took 12-28 ms, of four 6-15, of two 6-13).
 * Chromium answered eight parts in 47-91 ms and four in 12.
 */
export const PART_BATCH = 4;
/**
 * About how many bytes of change records a paced read takes in one request, as much as a batch of parts. A
 * record holds up to about a piece, so the first request takes as many as fit at that size, and each next
 * one as many as fit at the size of the largest record the last one brought (one at least).
 */
export const RECORD_READ_BYTES = PART_BATCH * BASE_PART_BYTES;

/** What one write does in its transaction. */
export type WriteOp =
  | { put: IDBValidKey; value: unknown }
  /** Drops the space's base: its parts and an image stored whole. */
  | { removeBase: string }
  /** Drops the space's change records up to `upTo` (Infinity: all). */
  | { removeRecords: { key: string; upTo: number } }
  /** Drops the space's change records after `seq` (ones a crash or a failed save left off the chain). */
  | { removeAfter: { key: string; seq: number } }
  /** Drops the space's base parts from `from` on (a base written over a larger one). */
  | { removeParts: { key: string; from: number } }
  /** Aborts the write unless the space's base is still the one read (its generation). */
  | { expectBase: { key: string; gen: string } };

/** Where a space's base records which change records it includes, its generation and its parts. */
const metaKey = (key: string): IDBValidKey => [key, 0];
const partKey = (key: string, i: number): IDBValidKey => [key, "base", i];

/** What the base's meta record says. */
interface BaseMeta {
  upTo: number;
  gen: string;
  /** How many parts the base is stored in; missing for an image stored whole under the space's key. */
  parts?: number;
}

/**
 * The writes that make `bytes` a space's base, including its records up to `upTo` (dropped): the old base
 * goes, the new one is written in parts, and the meta record names them.
 */
export function baseOps(key: string, bytes: Uint8Array, upTo: number, dropAll = false, gen = newGeneration()): WriteOp[] {
  const parts: WriteOp[] = [];
  // each part its own copy: a view would carry the whole buffer into the stored value
  for (let at = 0, i = 0; at < bytes.byteLength || i === 0; at += BASE_PART_BYTES, i++) {
    parts.push({ put: partKey(key, i), value: bytes.slice(at, at + BASE_PART_BYTES) });
  }
  const meta: BaseMeta = { upTo, gen, parts: parts.length };
  return [
    { removeBase: key },
    ...parts,
    { put: metaKey(key), value: meta },
    { removeRecords: { key, upTo: dropAll ? Infinity : upTo } },
  ];
}

/** A new base's generation: the meta record names it, so a writer can tell whether the base is still its own. */
export function newGeneration(): string {
  return Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
}

const partCount = (bytes: Uint8Array) => Math.max(1, Math.ceil(bytes.byteLength / BASE_PART_BYTES));

function samePart(a: Uint8Array, b: Uint8Array, i: number): boolean {
  const at = i * BASE_PART_BYTES;
  const end = Math.min(at + BASE_PART_BYTES, Math.max(a.byteLength, b.byteLength));
  if (a.byteLength < end || b.byteLength < end) return false;
  for (let j = at; j < end; j++) if (a[j] !== b[j]) return false;
  return true;
}

/**
 * The writes that make `bytes` the space's base over `stored`, the image its stored base holds (in parts): only
 * the parts that differ are written, the parts past the new end dropped, and the meta record names the new
 * generation. The caller makes sure the stored base is that image (the write checks its generation first).
 */
export function changedBaseOps(key: string, stored: Uint8Array, bytes: Uint8Array, upTo: number, gen: string): WriteOp[] {
  const count = partCount(bytes);
  const ops: WriteOp[] = [];
  for (let i = 0; i < count; i++) {
    if (!samePart(stored, bytes, i)) ops.push({ put: partKey(key, i), value: bytes.slice(i * BASE_PART_BYTES, (i + 1) * BASE_PART_BYTES) });
  }
  if (count < partCount(stored)) ops.push({ removeParts: { key, from: count } });
  const meta: BaseMeta = { upTo, gen, parts: count };
  return [...ops, { put: metaKey(key), value: meta }, { removeRecords: { key, upTo } }];
}

const pieceKey = (key: string, seq: number, j: number): IDBValidKey => [key, "piece", seq, j];

/** A change record as stored: a large one holds its first piece and says how many there are. */
type StoredRecord = ChangeRecord & { pieces?: number };

/**
 * The writes that store a change record, made as they are asked for. One larger than a piece is cut into
 * pieces: the record under [key, seq] holds the first and says how many there are, [key, "piece", seq, j] the
 * others (one transaction, as always). The pieces are cut one at a time, each when its write is asked for,
 * and the record's own write comes last, once the count is known. `measured` gets the record's size
 * (as `recordBytes` counts) once it is cut.
 */
export function* recordOps(key: string, record: ChangeRecord, measured?: (bytes: number) => void): Generator<WriteOp> {
  const cut = cutChanges(record.changes, RECORD_PIECE_BYTES);
  const first = cut.next();
  let bytes = 16 + (first.done ? 0 : first.value.bytes);
  let count = 1;
  for (let next = cut.next(); !next.done; next = cut.next()) {
    bytes += next.value.bytes;
    yield { put: pieceKey(key, record.seq, count++), value: next.value.piece };
  }
  measured?.(bytes);
  if (count === 1) {
    yield { put: [key, record.seq], value: record };
    return;
  }
  const head: StoredRecord = { seq: record.seq, prev: record.prev, changes: first.done ? [] : first.value.piece, pieces: count };
  yield { put: [key, record.seq], value: head };
}

/**
 * A transaction's writes, taken from their source as they are first asked for and kept: a paced write asks
 * for one at a time (a large record is cut as it is written), a write issued whole asks for all.
 */
export class WriteOps {
  private readonly taken: WriteOp[] = [];
  private source: Iterator<WriteOp> | null;

  constructor(ops: Iterable<WriteOp>) {
    this.source = ops[Symbol.iterator]();
  }

  static of(ops: Iterable<WriteOp>): WriteOps {
    return ops instanceof WriteOps ? ops : new WriteOps(ops);
  }

  /** The write at `i`; undefined past the last. */
  at(i: number): WriteOp | undefined {
    while (this.source && this.taken.length <= i) {
      const next = this.source.next();
      if (next.done) this.source = null;
      else this.taken.push(next.value);
    }
    return this.taken[i];
  }

  all(): WriteOp[] {
    this.at(Infinity);
    return this.taken;
  }

  /** How many writes have been taken from the source so far. */
  get made(): number {
    return this.taken.length;
  }

  [Symbol.iterator](): Iterator<WriteOp> {
    let i = 0;
    return { next: () => (this.at(i) === undefined ? { done: true, value: undefined } : { done: false, value: this.at(i++)! }) };
  }

  /** True when the writes put more than one value (only as many are taken as it needs to know). */
  putsMany(): boolean {
    let puts = 0;
    for (let i = 0; puts < 2; i++) {
      const op = this.at(i);
      if (!op) return false;
      if ("put" in op) puts++;
    }
    return true;
  }
}

/**
 * Database images in IndexedDB. A space keeps its base image in parts under [key, "base", i], and the changes
 * saved since then as numbered records under [key, seq] beside it (with [key, 0] naming the last record the
 * base includes and how many parts it has); every write is one transaction, so a save lands whole or not at
 * all. A paced write issues the requests of its transaction one after the other, each once the one before has
 * answered, so that the page's main thread handles one part at a time: it clones each value as it is put, and
 * WebKitGTK passes a worker's requests through it too. The folding worker's store paces everything; the
 * page's paces a write of more than one part or piece, except a page-hide write, which must be issued whole
 * before the page goes.
 */
export class DbImageStore {
  /** A connection kept open so that writes are issued at once, also inside a page-hide event. */
  private kept: IDBDatabase | null = null;

  constructor(
    private readonly idb: IdbSource = defaultIdb,
    private readonly ranges: () => typeof IDBKeyRange = () => IDBKeyRange,
    private readonly paced = false,
  ) {}

  /** Every change record of a space, or those up to `seq`. */
  private recordRange(key: string, seq = Infinity): IDBKeyRange {
    return this.ranges().bound([key, 1], [key, seq]);
  }

  /** The change records of a space after `seq`. */
  private recordsAfter(key: string, seq: number): IDBKeyRange {
    return this.ranges().bound([key, seq], [key, Infinity], true);
  }

  /** The pieces of the records after `seq`. */
  private piecesAfter(key: string, seq: number): IDBKeyRange {
    return this.ranges().bound([key, "piece", seq, Infinity], [key, "piece", Infinity], true);
  }

  /** The pieces of the records up to `seq`. */
  private pieceRange(key: string, seq = Infinity): IDBKeyRange {
    return this.ranges().bound([key, "piece", 0], [key, "piece", seq, Infinity]);
  }

  private partRange(key: string, from = 0): IDBKeyRange {
    return this.ranges().bound([key, "base", from], [key, "base", Infinity]);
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
    return this.reading(async (store) => this.readBase(store, key, await request(store.get(metaKey(key)))), null);
  }

  /** The base image the meta record names: its parts joined, or the image stored whole. */
  private async readBase(store: IDBObjectStore, key: string, meta: unknown): Promise<Uint8Array | null> {
    const count = (meta as Partial<BaseMeta> | undefined)?.parts;
    if (typeof count !== "number") return asBytes(await request(store.get(key)));
    // the parts in key order, a batch a request (all in one when not paced); fewer than asked: one is missing
    const batch = this.paced ? PART_BATCH : Math.max(1, count);
    const parts: (Uint8Array | null)[] = [];
    for (let from = 0; from < count; from += batch) {
      const upTo = Math.min(count, from + batch) - 1;
      const got = (await request(store.getAll(this.ranges().bound(partKey(key, from), partKey(key, upTo))))) as unknown[];
      if (got.length !== upTo - from + 1) throw new Error(`a part of the stored image ${key} is missing`);
      parts.push(...got.map(asBytes));
    }
    if (parts.some((p) => p === null)) throw new Error(`a part of the stored image ${key} is missing`);
    return joinParts(parts as Uint8Array[]);
  }

  /** The space's change records in key order, each with all its pieces; a paced read takes a batch at a time. */
  private async readRecords(store: IDBObjectStore, key: string): Promise<{ records: ChangeRecord[]; incomplete: boolean }> {
    let stored: StoredRecord[];
    if (!this.paced) {
      stored = (await request(store.getAll(this.recordRange(key)))) as StoredRecord[];
    } else {
      stored = [];
      for (let after = 0, largest = RECORD_PIECE_BYTES; ; ) {
        const count = Math.max(1, Math.min(RECORD_BATCH, Math.floor(RECORD_READ_BYTES / largest)));
        const [keys, batch] = await Promise.all([
          request(store.getAllKeys(this.recordsAfter(key, after), count)),
          request(store.getAll(this.recordsAfter(key, after), count)),
        ]);
        stored.push(...(batch as StoredRecord[]));
        if (keys.length < count) break;
        after = (keys[keys.length - 1] as [string, number])[1];
        largest = Math.max(1, ...(batch as unknown[]).map(storedBytes));
      }
    }
    const out: ChangeRecord[] = [];
    let incomplete = false;
    for (const r of stored) {
      if (typeof r.pieces !== "number") {
        out.push(r);
        continue;
      }
      const indexes = Array.from({ length: Math.max(0, r.pieces - 1) }, (_, j) => j + 1);
      const get = (j: number) => request(store.get(pieceKey(key, r.seq, j))) as Promise<Change[] | undefined>;
      let rest: (Change[] | undefined)[];
      if (this.paced) {
        rest = [];
        for (const j of indexes) rest.push(await get(j));
      } else {
        rest = await Promise.all(indexes.map(get));
      }
      // a record missing a piece is left out, so the chain ends before it
      if (rest.some((p) => !Array.isArray(p))) {
        incomplete = true;
        continue;
      }
      out.push({ seq: r.seq, prev: r.prev, changes: [...r.changes, ...(rest as Change[][]).flat()] });
    }
    return { records: out, incomplete };
  }

  /**
   * A space as stored: base image, what it includes, and its change records (none when unreadable). `known`:
   * the generation of a base the caller holds; when the stored base is that one, its image is not read.
   */
  readSpace(key: string, known?: string): Promise<StoredSpace> {
    const none: StoredSpace = { image: null, upTo: 0, gen: "", records: [] };
    return this.reading(async (store) => {
      const meta = await request(store.get(metaKey(key)));
      const m = (meta ?? {}) as { upTo?: unknown; gen?: unknown };
      const sameBase = known !== undefined && known !== "" && m.gen === known;
      const [image, { records, incomplete }] = await Promise.all([sameBase ? null : this.readBase(store, key, meta), this.readRecords(store, key)]);
      const upTo = Number(m.upTo ?? 0);
      return {
        image,
        upTo: Number.isFinite(upTo) ? upTo : 0,
        gen: typeof m.gen === "string" ? m.gen : "",
        records,
        ...(incomplete ? { incomplete } : {}),
        ...(sameBase ? { sameBase } : {}),
      };
    }, none);
  }

  /**
   * Stores what one space holds (its base and chain of records) as another's, in one transaction that first
   * drops what the other held; nothing is exported. False when the first space holds nothing.
   */
  async copySpace(from: string, to: string): Promise<boolean> {
    const stored = await this.readSpace(from);
    const chain = chainOf(stored);
    if (!stored.image && chain.length === 0) return false;
    const base: WriteOp[] = stored.image
      ? baseOps(to, stored.image, stored.upTo, true)
      : [{ removeBase: to }, { removeRecords: { key: to, upTo: Infinity } }];
    await this.run(to, (function* () {
      yield* base;
      for (const r of chain) yield* recordOps(to, r);
    })());
    return true;
  }

  /** Stores `bytes` as the space's whole base and drops its change records; nothing without IndexedDB. */
  write(key: string, bytes: Uint8Array): Promise<void> {
    return this.run(key, baseOps(key, bytes, 0, true));
  }

  /**
   * Runs the writes in one transaction; a failed or aborted transaction rejects. On the kept connection the
   * transaction is begun before this returns; a write of several values is paced (see the class).
   */
  async run(_key: string, writes: Iterable<WriteOp>): Promise<void> {
    const ops = WriteOps.of(writes);
    const paced = this.paced || ops.putsMany();
    const tx = this.keptTransaction();
    if (tx) return this.apply(tx, ops, paced);
    const db = await this.open();
    if (!db) return;
    try {
      await this.apply(db.transaction(STORE, "readwrite"), ops, paced);
    } finally {
      db.close();
    }
  }

  /**
   * Issues all the writes at once on the kept connection, so that a page going away right after still gets
   * them; false when there is no kept connection (take `run` then).
   */
  runSync(_key: string, writes: Iterable<WriteOp>): Promise<void> | null {
    const tx = this.keptTransaction();
    return tx ? this.apply(tx, WriteOps.of(writes), false) : null;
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

  /** Issues one operation; its request, or null once the transaction was aborted. */
  private issue(tx: IDBTransaction, store: IDBObjectStore, op: WriteOp): IDBRequest {
    if ("put" in op) return store.put(op.value, op.put);
    if ("removeRecords" in op) {
      const { key, upTo } = op.removeRecords;
      store.delete(this.pieceRange(key, upTo));
      return store.delete(this.recordRange(key, upTo));
    }
    if ("removeAfter" in op) {
      const { key, seq } = op.removeAfter;
      store.delete(this.piecesAfter(key, seq));
      return store.delete(this.recordsAfter(key, seq));
    }
    if ("removeParts" in op) return store.delete(this.partRange(op.removeParts.key, op.removeParts.from));
    if ("removeBase" in op) {
      store.delete(op.removeBase);
      return store.delete(this.partRange(op.removeBase));
    }
    const { key, gen } = op.expectBase;
    const meta = store.get(metaKey(key));
    meta.addEventListener("success", () => {
      const stored = (meta.result as { gen?: unknown } | undefined)?.gen ?? "";
      if (stored !== gen) tx.abort();
    });
    return meta;
  }

  /**
   * Issues the operations on the transaction; settles when it completes or fails. Paced, each is issued once
   * the one before has succeeded (all inside the same transaction).
   */
  private apply(tx: IDBTransaction, ops: WriteOps, paced: boolean): Promise<void> {
    let ended = false;
    const done = new Promise<void>((ok, fail) => {
      tx.oncomplete = () => ok();
      tx.onerror = () => ((ended = true), fail(tx.error ?? new Error("IndexedDB write failed")));
      tx.onabort = () => ((ended = true), fail(tx.error ?? new Error("IndexedDB write aborted")));
    });
    const store = tx.objectStore(STORE);
    // A write that checks the base (its first operation) must stay open for the check's answer; the others
    // commit at once.
    const checks = ops.at(0) !== undefined && "expectBase" in ops.at(0)!;
    const finish = () => {
      if (this.issued(tx) && !checks) (tx as IDBTransaction & { commit?: () => void }).commit?.();
    };
    if (!paced) {
      try {
        for (const op of ops.all()) this.issue(tx, store, op);
        finish();
      } catch (e) {
        // a request refused as it was made (the transaction ended): the write fails as a whole, through
        // the promise, so that the caller's undo runs also for a write issued at page hide
        done.catch(() => undefined);
        try {
          tx.abort();
        } catch {
          // already ended
        }
        return Promise.reject(e);
      }
      return done;
    }
    const next = (i: number) => {
      if (ended) return;
      try {
        const op = ops.at(i);
        if (!op) return finish();
        this.issue(tx, store, op).addEventListener("success", () => next(i + 1));
      } catch {
        // the transaction ended (a failed base check aborts it), or a write could not be made: it ends here
        // unfinished, and `done` rejects
        try {
          tx.abort();
        } catch {
          // already ended
        }
      }
    };
    next(0);
    return done;
  }

  /** Called once a write's operations are issued, before it commits; false when it was ended here (tests). */
  protected issued(_tx: IDBTransaction): boolean {
    return true;
  }
}

/** About how large a stored record is; one that is not a record counts as a piece (replay refuses it). */
function storedBytes(value: unknown): number {
  try {
    return recordBytes(value as ChangeRecord);
  } catch {
    return RECORD_PIECE_BYTES;
  }
}

function joinParts(parts: readonly Uint8Array[]): Uint8Array {
  if (parts.length === 1) return parts[0];
  const out = new Uint8Array(parts.reduce((n, p) => n + p.byteLength, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.byteLength;
  }
  return out;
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
