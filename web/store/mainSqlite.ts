// The page database: sql.js in page memory, one image per account space in IndexedDB. Every statement that
// changes the database is kept with its values until the next save, which writes just those (a change
// record) instead of the whole image; the whole image is written when a space has no base yet, after a failed
// save that later ones were built on, and when the records are folded into a new base (`compactSpace`).
import type { Database, SqlJsStatic, SqlValue } from "sql.js";
import { chainOf, recordBytes, replay, type Change, type ChangeRecord } from "./changeLog";
import { baseOps, DbImageStore, DbSpace, recordOps, recordPieces, spaceKey, type WriteOp } from "./imageStore";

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
  /** The next save writes the whole image: no base yet, or a failed save that later ones were built on. */
  private needsImage = true;
  /**
   * Stored records after the last one applied or confirmed may be off the chain (a crash, a failed save): the
   * next record drops them in its own transaction and follows `lastSeq` again, so no image is exported.
   */
  private dropAfter = false;
  /** Bytes of change records written since the base; past `COMPACT_BYTES` the records are folded. */
  private recordBytes = 0;
  lastSave: SaveFacts = { kind: "none", bytes: 0 };
  /** Saves issued and not yet confirmed, oldest first: a page-hide save issues them again with its own. */
  private inflight: { key: string; ops: WriteOp[] }[] = [];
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
    this.db = db;
    this.space = space;
    this.changes = [];
    this.lastSeq = applied.last;
    // Records that could not be applied, or that follow a gap, must not be built on: the next save writes a
    // whole new base, which drops them.
    const stray = stored.records.some((r) => r.seq > applied.last);
    this.needsImage = !stored.image;
    this.dropAfter = !applied.complete || stray || stored.incomplete === true;
    this.recordBytes = chain.reduce((n, r) => n + recordBytes(r), 0);
  }

  async reload(): Promise<void> {
    await this.open(this.accountId);
  }

  /** Saves the current space and stores its image as the other space's whole base. */
  async copyCurrentTo(accountId: string | null): Promise<void> {
    if (!this.db || !this.space) return;
    const target = new DbSpace(accountId, this.images);
    if (target.key === this.space.key) return;
    await this.persist();
    await this.images.write(target.key, this.exportImage());
  }

  /** Stores one space's data as another space's base; false when the first has nothing stored. */
  async copySpaceTo(from: string | null, to: string | null): Promise<boolean> {
    const source = await new DbSpace(from, this.images).load();
    if (!source.image && source.records.length === 0) return false;
    const other = await this.peek(from);
    try {
      await this.images.write(spaceKey(to), other.exportImage());
    } finally {
      other.close();
    }
    return true;
  }

  /** The whole image of the open database. */
  exportImage(): Uint8Array {
    return this.handle().export();
  }

  /**
   * Takes what the next save writes, synchronously: the pending statements as the next change record, or the
   * whole image when one is due. Null when there is nothing to write.
   */
  private takeSave(): { ops: WriteOp[]; facts: SaveFacts; undo: () => void } | null {
    const key = this.space!.key;
    if (this.needsImage) {
      const bytes = this.exportImage();
      const upTo = this.lastSeq;
      const changes = this.changes;
      this.changes = [];
      this.needsImage = false;
      this.dropAfter = false; // the new base drops every record
      this.recordBytes = 0;
      return {
        ops: baseOps(key, bytes, upTo, true),
        facts: { kind: "image", bytes: bytes.byteLength },
        undo: () => {
          this.needsImage = true;
          this.changes = [...changes, ...this.changes];
        },
      };
    }
    if (this.changes.length === 0) return null;
    const record: ChangeRecord = { seq: this.lastSeq + 1, prev: this.lastSeq, changes: this.changes };
    const dropped = this.dropAfter;
    this.changes = [];
    this.lastSeq = record.seq;
    this.dropAfter = false;
    // one pass over the values measures the record and cuts it into the pieces it is stored in
    const { pieces, bytes } = recordPieces(record.changes);
    this.recordBytes += bytes;
    const ops = recordOps(key, record, pieces);
    if (dropped) ops.unshift({ removeAfter: { key, seq: record.prev } });
    return {
      ops,
      facts: { kind: "changes", bytes },
      undo: () => {
        if (this.lastSeq !== record.seq) {
          // a later record was built on this one: the next save writes the whole image instead
          this.needsImage = true;
          return;
        }
        // The last record failed as a whole (one transaction): its changes go into the next record, which
        // takes its place and drops whatever of it a page-hide write may have stored meanwhile.
        this.changes = [...record.changes, ...this.changes];
        this.lastSeq = record.prev;
        this.recordBytes -= bytes;
        this.dropAfter = true;
      },
    };
  }

  private settle(key: string, ops: WriteOp[], write: Promise<void>, undo: () => void): Promise<void> {
    const entry = { key, ops };
    this.inflight.push(entry);
    const done = () => {
      const i = this.inflight.indexOf(entry);
      if (i >= 0) this.inflight.splice(i, 1);
    };
    return write.then(
      () => {
        done();
        if (this.recordBytes > COMPACT_BYTES && this.space?.key === key) {
          this.recordBytes = 0;
          this.onCompactWanted?.(key);
        }
      },
      (e: unknown) => {
        done();
        if (this.space?.key === key) undo();
        throw e;
      },
    );
  }

  /** Writes what changed since the last save (or the whole image when one is due) under the space's key. */
  async persist(): Promise<void> {
    if (!this.db || !this.space) return;
    const key = this.space.key;
    const save = this.takeSave();
    this.lastSave = save?.facts ?? { kind: "none", bytes: 0 };
    if (!save) return;
    await this.settle(key, save.ops, this.images.run(key, save.ops), save.undo);
  }

  /**
   * The save for a page that goes away: issues the write before returning, together with the saves still
   * under way (their own write may not have been issued yet; writing the same records again changes nothing).
   * False when it cannot (no kept connection); nothing is taken then, and `persist` does the work.
   */
  persistSync(): boolean {
    if (!this.db || !this.space) return true;
    const key = this.space.key;
    const earlier = this.inflight.filter((f) => f.key === key).flatMap((f) => f.ops);
    const save = this.takeSave();
    if (!save && earlier.length === 0) return true;
    const ops = [...earlier, ...(save?.ops ?? [])];
    const write = this.images.runSync(key, ops);
    if (!write) {
      save?.undo();
      return false;
    }
    if (save) this.lastSave = save.facts;
    this.settle(key, ops, write, save?.undo ?? (() => undefined)).catch(() => undefined);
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

export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
