// The page database: sql.js in page memory, one image per account space in IndexedDB. Every statement that
// changes the database is kept with its values until the next save, which writes just those (a change
// record) instead of the whole image. The page writes a whole image only for a space without a base whose
// database is still small (a new space's first save); otherwise the records are folded into a new base by a
// worker (`compactSpace`).
import type { Database, SqlJsStatic, SqlValue } from "sql.js";
import { chainOf, recordBytes, replay, type Change, type ChangeRecord } from "./changeLog";
import { baseOps, DbImageStore, DbSpace, recordOps, spaceKey, WriteOps, type WriteOp } from "./imageStore";

export type EngineLoader = () => Promise<SqlJsStatic>;

/** What the last save wrote: nothing, one change record, or the whole image. */
export interface SaveFacts {
  kind: "none" | "changes" | "image";
  bytes: number;
}
export type Row = Record<string, SqlValue>;

const NOT_OPEN = "MainSqlite not initialised. Call init() first.";
/** Change records past this many bytes are folded into a new base image. */
export const COMPACT_BYTES = 4 * 1024 * 1024;
/**
 * A space without a base gets its image from the page while the database is at most this large (a new
 * space's schema: its export takes about a millisecond); a larger one keeps its records until the worker
 * folds them.
 */
export const SMALL_IMAGE_BYTES = 256 * 1024;

/**
 * A save issued and not yet known to be stored: the statements it holds beyond what was stored before it
 * (a record's changes, or those an image took along), and its writes.
 */
interface Issued {
  key: string;
  kind: "changes" | "image";
  /** The record (or the base's `upTo`) it follows. */
  prev: number;
  changes: Change[];
  ops: WriteOps;
  /** The image's size, or the record's once it is cut (as `recordBytes` counts). */
  bytes: number;
  /** Stored, while a save before it is still under way (whose failure takes it along). */
  stored?: boolean;
}

/** Missing values and non-finite numbers bind as NULL, booleans as 1/0, other objects as their text. */
export function bindValue(v: unknown): SqlValue {
  if (v === undefined || v === null) return null;
  if (typeof v === "number") return Number.isFinite(v) ? v : null;
  if (typeof v === "boolean") return v ? 1 : 0;
  if (typeof v === "string" || v instanceof Uint8Array) return v;
  if (typeof v === "bigint") return Number(v);
  return String(v);
}

const bindAll = (params: readonly unknown[]) => params.map(bindValue);

export class MainSqlite {
  private sql: SqlJsStatic | null = null;
  private db: Database | null = null;
  private space: DbSpace | null = null;
  private initPromise: Promise<void> | null = null;
  /** Statements that changed the database since the last save was issued. */
  private changes: Change[] = [];
  /** The last change record issued for the open space (or the base's `upTo`). */
  private lastSeq = 0;
  /** The open space has no base stored (nor issued). */
  private baseless = true;
  /** The fold of a space without a base was asked for in this page life. */
  private foldAsked = false;
  /**
   * Stored records after the last one applied or confirmed may be off the chain (a crash, a failed save): the
   * next record drops them in its own transaction and follows `lastSeq` again, so no image is exported.
   */
  private dropAfter = false;
  /** Bytes of change records written since the base; past `COMPACT_BYTES` the records are folded. */
  private recordBytes = 0;
  lastSave: SaveFacts = { kind: "none", bytes: 0 };
  /**
   * The open space's saves issued and not yet confirmed (with those confirmed after them), oldest first. One
   * that fails takes every later one with it, stored or not (they were built on it): their statements go back
   * before the pending ones, for the next record, which drops what of them was stored. A page-hide save
   * issues them again with its own.
   */
  private issued: Issued[] = [];
  /** Called when the stored records of a space have grown enough to be folded into its base. */
  onCompactWanted: ((key: string) => void) | null = null;

  constructor(
    readonly images: DbImageStore,
    private readonly loadEngine: EngineLoader,
  ) {}

  get isOpen(): boolean {
    return this.db !== null;
  }

  /** Image key of the open space. */
  get spaceKey(): string | null {
    return this.space?.key ?? null;
  }

  /** Account id of the open space (null: local space). */
  get accountId(): string | null {
    return this.space?.accountId ?? null;
  }

  private handle(): Database {
    if (!this.db) throw new Error(NOT_OPEN);
    return this.db;
  }

  // ---- SQL operations

  exec(sql: string, params: readonly unknown[] = []): void {
    const values = bindAll(params);
    this.handle().run(sql, values);
    this.changes.push({ sql, values: [values] });
  }

  select<T = Row>(sql: string, params: readonly unknown[] = []): T[] {
    const stmt = this.handle().prepare(sql);
    try {
      stmt.bind(bindAll(params));
      const rows: T[] = [];
      while (stmt.step()) rows.push(stmt.getAsObject() as T);
      return rows;
    } finally {
      stmt.free();
    }
  }

  /** Runs one statement once per parameter list, prepared once. */
  execMany(sql: string, paramLists: Iterable<readonly unknown[]>): void {
    const stmt = this.handle().prepare(sql);
    const done: SqlValue[][] = [];
    try {
      for (const params of paramLists) {
        const values = bindAll(params);
        stmt.run(values);
        done.push(values);
      }
    } finally {
      stmt.free();
      if (done.length > 0) this.changes.push({ sql, values: done });
    }
  }

  execScript(sql: string): void {
    this.handle().exec(sql);
    this.changes.push({ sql });
  }

  /** Runs each script; the first failure stops with "MIGRATION_FAILED: " and the engine's message. */
  migrate(scripts: readonly string[]): void {
    this.handle();
    for (const script of scripts) {
      try {
        this.execScript(script);
      } catch (e) {
        throw new Error("MIGRATION_FAILED: " + errorText(e));
      }
    }
  }

  /** Runs `fn` inside BEGIN … COMMIT; on an error rolls back and rethrows. */
  transaction<T>(fn: () => T): T {
    const db = this.handle();
    const mark = this.changes.length;
    db.run("BEGIN");
    try {
      const out = fn();
      db.run("COMMIT");
      return out;
    } catch (e) {
      this.changes.length = mark; // nothing of it stays, so nothing of it is saved
      try {
        db.run("ROLLBACK");
      } catch {
        // the engine already rolled back
      }
      throw e;
    }
  }

  // ---- lifecycle

  /** Opens the database once; later calls share the first call's promise (and its space). */
  init(accountId?: string | null): Promise<void> {
    this.initPromise ??= (async () => {
      this.sql = await this.loadEngine();
      await this.open(accountId ?? null);
    })();
    return this.initPromise;
  }

  /** Saves the current space, then opens the other space (or nothing more when it is the same one). */
  async switchTo(accountId: string | null): Promise<void> {
    if (!this.db) return this.init(accountId);
    await this.persist();
    if (spaceKey(accountId) === this.space?.key) return;
    await this.open(accountId);
  }

  /** Opens a space as stored (base image and its change records) or a new empty database, without saving. */
  async open(accountId: string | null): Promise<void> {
    if (!this.sql) throw new Error(NOT_OPEN);
    const space = new DbSpace(accountId, this.images);
    const stored = await space.load();
    const db = stored.image ? new this.sql.Database(stored.image) : new this.sql.Database();
    let applied: { last: number; complete: boolean };
    const chain = chainOf(stored);
    try {
      db.exec("SELECT count(*) FROM sqlite_master"); // an unreadable image fails here, not later
      applied = replay(db, stored.upTo, chain);
    } catch (e) {
      db.close();
      throw e;
    }
    this.db?.close();
    this.db = tuned(db);
    this.space = space;
    this.changes = [];
    this.issued = [];
    this.lastSeq = applied.last;
    // Records that could not be applied, or that follow a gap, must not be built on: the next record drops them.
    const stray = stored.records.some((r) => r.seq > applied.last);
    this.baseless = !stored.image;
    this.foldAsked = false;
    this.dropAfter = !applied.complete || stray || stored.incomplete === true;
    this.recordBytes = chain.reduce((n, r) => n + recordBytes(r), 0);
  }

  async reload(): Promise<void> {
    await this.open(this.accountId);
  }

  /** Saves the current space and stores what it holds as the other space's (no image is exported). */
  async copyCurrentTo(accountId: string | null): Promise<void> {
    if (!this.db || !this.space) return;
    const target = new DbSpace(accountId, this.images);
    if (target.key === this.space.key) return;
    await this.persist();
    await this.images.copySpace(this.space.key, target.key);
  }

  /** Stores what one space holds as another's; false when the first has nothing stored. */
  async copySpaceTo(from: string | null, to: string | null): Promise<boolean> {
    await new DbSpace(from, this.images).load(); // the local space takes over a legacy image first
    return this.images.copySpace(spaceKey(from), spaceKey(to));
  }

  /** The whole image of the open database. */
  exportImage(): Uint8Array {
    const bytes = this.handle().export();
    tuned(this.handle()); // the engine reopens the database to export it
    return bytes;
  }

  /** About how large the database's image is (its pages). */
  private imageSize(): number {
    const pragma = (name: string) => Number(this.handle().exec(`PRAGMA ${name}`)[0]?.values[0]?.[0] ?? 0);
    return pragma("page_count") * pragma("page_size");
  }

  /**
   * Takes what the next save writes, synchronously: the pending statements as the next change record, cut
   * into its pieces as it is written; or the whole image, for a space without a base while its database is
   * small and nothing else is under way. Null when there is nothing to write.
   */
  private takeSave(): Issued | null {
    const key = this.space!.key;
    if (this.baseless && this.issued.length === 0 && this.imageSize() <= SMALL_IMAGE_BYTES) {
      const bytes = this.exportImage();
      const save: Issued = { key, kind: "image", prev: this.lastSeq, changes: this.changes, ops: new WriteOps(baseOps(key, bytes, this.lastSeq, true)), bytes: bytes.byteLength };
      this.changes = [];
      this.baseless = false;
      this.dropAfter = false; // the new base drops every record
      this.recordBytes = 0;
      return save;
    }
    if (this.changes.length === 0) return null;
    const record: ChangeRecord = { seq: this.lastSeq + 1, prev: this.lastSeq, changes: this.changes };
    const dropped = this.dropAfter;
    const save: Issued = { key, kind: "changes", prev: record.prev, changes: record.changes, ops: new WriteOps([]), bytes: 0 };
    save.ops = new WriteOps(
      (function* () {
        if (dropped) yield { removeAfter: { key, seq: record.prev } } as WriteOp;
        yield* recordOps(key, record, (bytes) => (save.bytes = bytes));
      })(),
    );
    this.changes = [];
    this.lastSeq = record.seq;
    this.dropAfter = false;
    return save;
  }

  /** A save has failed: it and every save built on it are undone, their statements kept for the next record. */
  private failed(save: Issued): void {
    const at = this.issued.indexOf(save);
    if (at < 0) return; // undone already with an earlier one, or of a space no longer open
    const undone = this.issued.splice(at);
    this.changes = [...undone.flatMap((u) => u.changes), ...this.changes];
    this.lastSeq = save.prev;
    // whatever of them a page-hide write stored meanwhile is dropped by the next record
    this.dropAfter = true;
    if (save.kind === "image" || undone.some((u) => u.kind === "image")) this.baseless = true;
  }

  /** A save is stored: it is done with once every save before it is too. */
  private confirmed(save: Issued): void {
    if (!this.issued.includes(save)) return;
    save.stored = true;
    while (this.issued[0]?.stored) {
      const done = this.issued.shift()!;
      if (done.kind === "changes") this.recordBytes += done.bytes;
    }
    if (this.issued.length > 0 || save.kind !== "changes") return;
    // a space without a base is given one by the worker once something of it is stored
    const foldNew = this.baseless && !this.foldAsked;
    if (this.recordBytes > COMPACT_BYTES || foldNew) {
      this.recordBytes = 0;
      this.foldAsked = true;
      this.onCompactWanted?.(save.key);
    }
  }

  private settle(save: Issued, write: Promise<void>): Promise<void> {
    return write.then(
      () => this.confirmed(save),
      (e: unknown) => {
        this.failed(save);
        throw e;
      },
    );
  }

  /** What a save wrote, as far as known: the record's size is known once it is cut. */
  private facts(save: Issued): SaveFacts {
    return { kind: save.kind, bytes: save.bytes };
  }

  /** Writes what changed since the last save (or a small space's whole first image) under the space's key. */
  async persist(): Promise<void> {
    if (!this.db || !this.space) return;
    const save = this.takeSave();
    if (!save) {
      this.lastSave = { kind: "none", bytes: 0 };
      return;
    }
    this.issued.push(save);
    try {
      await this.settle(save, this.images.run(save.key, save.ops));
    } finally {
      this.lastSave = this.facts(save);
    }
  }

  /**
   * The save for a page that goes away: issues the write before returning, together with the saves still
   * under way (their own write may not have been issued yet; writing the same records again changes nothing).
   * False when it cannot (no kept connection); nothing is taken then, and `persist` does the work.
   */
  persistSync(): boolean {
    if (!this.db || !this.space) return true;
    const key = this.space.key;
    const earlier = this.issued.flatMap((f) => f.ops.all());
    const save = this.takeSave();
    if (!save && earlier.length === 0) return true;
    const ops = [...earlier, ...(save?.ops.all() ?? [])];
    if (save) this.issued.push(save);
    const write = this.images.runSync(key, ops);
    if (!write) {
      if (save) this.failed(save);
      return false;
    }
    if (!save) {
      write.catch(() => undefined);
      return true;
    }
    this.lastSave = this.facts(save);
    this.settle(save, write).catch(() => undefined);
    return true;
  }

  /** Opens a space's stored image (or an empty database) beside this one, to inspect: no migration, no save. */
  async peek(accountId: string | null): Promise<MainSqlite> {
    const other = new MainSqlite(this.images, async () => this.sql!);
    other.sql = this.sql;
    await other.open(accountId);
    return other;
  }

  close(): void {
    this.db?.close();
    this.db = null;
  }
}

/**
 * The page's database keeps its rollback journal in memory: the database itself lives in memory, and the
 * journal as a file of the engine's in-memory file system was made and deleted for every transaction (a
 * one-row write among 20,000 rows took up to 12-29 ms at load 22 with it, 3 ms without it, in Node).
 */
function tuned(db: Database): Database {
  db.exec("PRAGMA journal_mode = MEMORY");
  return db;
}

export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
