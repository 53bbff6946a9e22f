// Test kit for the store: sql.js in Node, a fresh fake IndexedDB and local storage per test, and an image
// store that counts its writes and can be held or made to fail.
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import initSqlJs, { type SqlJsStatic } from "sql.js";
import { IDBFactory, IDBKeyRange } from "fake-indexeddb";
import { CoverStore, type CoverRecord } from "./coverStore";
import { DbImageStore, type WriteOp } from "./imageStore";
import type { StorageLike } from "./localKeys";
import { MainSqlite, type EngineLoader } from "./mainSqlite";
import { createStore } from "./store";
import type { StoreDeps } from "./state";

const require = createRequire(import.meta.url);
const distDir = dirname(require.resolve("sql.js/dist/sql-wasm.wasm"));

let engine: Promise<SqlJsStatic> | null = null;
export const loadNodeEngine: EngineLoader = () =>
  (engine ??= initSqlJs({ locateFile: (file: string) => join(distDir, file) }));

/** Local storage in memory; with a quota (characters of keys and values) a write that would pass it throws, as a full browser storage does. */
export class MemoryStorage implements StorageLike {
  readonly map = new Map<string, string>();
  constructor(public quota = Infinity) {}
  /** Characters held, keys and values. */
  get used() {
    let n = 0;
    for (const [k, v] of this.map) n += k.length + v.length;
    return n;
  }
  getItem(key: string) {
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    const text = String(value);
    const before = this.map.get(key);
    const after = this.used - (before === undefined ? 0 : key.length + before.length) + key.length + text.length;
    if (after > this.quota) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    this.map.set(key, text);
  }
  removeItem(key: string) {
    this.map.delete(key);
  }
}

/**
 * An image store over a fake IndexedDB that counts writes; `hold()` delays writes until released,
 * `failWrites` makes them fail, and `abortNext` aborts the next transaction after its writes were issued.
 */
export class TestImages extends DbImageStore {
  writes: string[] = [];
  failWrites = false;
  abortNext = false;
  private gate: Promise<void> | null = null;
  private release: (() => void) | null = null;

  /** `paced`: the folding worker's store, which issues a transaction's requests one after the other. */
  constructor(readonly factory: IDBFactory = new IDBFactory(), paced = false) {
    super(() => factory, () => IDBKeyRange, paced);
  }

  hold(): () => void {
    this.gate = new Promise((ok) => (this.release = ok));
    return () => {
      this.gate = null;
      this.release?.();
    };
  }

  override runSync(key: string, ops: Iterable<WriteOp>): Promise<void> | null {
    const issued = super.runSync(key, ops);
    if (issued) this.writes.push(key);
    return issued;
  }

  override async run(key: string, ops: Iterable<WriteOp>): Promise<void> {
    this.writes.push(key);
    if (this.gate) await this.gate;
    if (this.failWrites) throw new Error("quota exceeded");
    return super.run(key, ops);
  }

  protected override issued(tx: IDBTransaction): boolean {
    if (!this.abortNext) return true;
    this.abortNext = false;
    tx.abort();
    return false;
  }
}

/** A cover store over the world's fake IndexedDB; `failWrites` makes its writes fail. */
export class TestCovers extends CoverStore {
  failWrites = false;

  constructor(readonly factory: IDBFactory) {
    super(() => factory, () => IDBKeyRange);
  }

  override async put(space: string, records: ReadonlyMap<string, CoverRecord>): Promise<void> {
    if (this.failWrites) throw new Error("quota exceeded");
    return super.put(space, records);
  }
}

export interface TestWorld {
  images: TestImages;
  covers: TestCovers;
  storage: MemoryStorage;
}

export function newWorld(): TestWorld {
  const images = new TestImages();
  return { images, covers: new TestCovers(images.factory), storage: new MemoryStorage() };
}

export function testDeps(world: TestWorld, over: Partial<StoreDeps> = {}): StoreDeps {
  return {
    loadEngine: loadNodeEngine,
    images: world.images,
    covers: world.covers,
    storage: world.storage,
    now: () => Date.now(),
    log: { log: () => undefined, warn: () => undefined, error: () => undefined },
    ...over,
  };
}

/** A new store instance (a new page life) over the world's storage. */
export function newStore(world: TestWorld, over: Partial<StoreDeps> = {}) {
  return createStore(testDeps(world, over));
}

/** Opens a stored image for inspection. */
export async function openImage(world: TestWorld, accountId: string | null): Promise<MainSqlite> {
  const db = new MainSqlite(world.images, loadNodeEngine);
  await db.init(accountId);
  return db;
}
