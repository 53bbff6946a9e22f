// The page database: sql.js in page memory, one image per account space in IndexedDB.
import type { Database, SqlJsStatic, SqlValue } from "sql.js";
import { DbImageStore, DbSpace, spaceKey } from "./imageStore";

export type EngineLoader = () => Promise<SqlJsStatic>;
export type Row = Record<string, SqlValue>;

const NOT_OPEN = "MainSqlite not initialised. Call init() first.";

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
    this.handle().run(sql, bindAll(params));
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
    try {
      for (const params of paramLists) stmt.run(bindAll(params));
    } finally {
      stmt.free();
    }
  }

  execScript(sql: string): void {
    this.handle().exec(sql);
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
    db.run("BEGIN");
    try {
      const out = fn();
      db.run("COMMIT");
      return out;
    } catch (e) {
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

  /** Saves the current image, then opens the other space (or nothing more when it is the same one). */
  async switchTo(accountId: string | null): Promise<void> {
    if (!this.db) return this.init(accountId);
    await this.persist();
    if (spaceKey(accountId) === this.space?.key) return;
    await this.open(accountId);
  }

  /** Opens a space's stored image (or a new empty database) without saving the current one. */
  async open(accountId: string | null): Promise<void> {
    if (!this.sql) throw new Error(NOT_OPEN);
    const space = new DbSpace(accountId, this.images);
    const bytes = await space.load();
    const db = bytes ? new this.sql.Database(bytes) : new this.sql.Database();
    try {
      db.exec("SELECT count(*) FROM sqlite_master"); // an unreadable image fails here, not later
    } catch (e) {
      db.close();
      throw e;
    }
    this.db?.close();
    this.db = db;
    this.space = space;
  }

  async reload(): Promise<void> {
    await this.open(this.accountId);
  }

  async copyCurrentTo(accountId: string | null): Promise<void> {
    if (!this.db || !this.space) return;
    const target = new DbSpace(accountId, this.images);
    if (target.key === this.space.key) return;
    await this.persist();
    await this.space.copyTo(target);
  }

  copySpaceTo(from: string | null, to: string | null): Promise<boolean> {
    return DbSpace.copy(this.images, spaceKey(from), spaceKey(to));
  }

  /** The whole image of the open database. */
  exportImage(): Uint8Array {
    return this.handle().export();
  }

  async persist(): Promise<void> {
    const bytes = this.exportImage();
    await this.space!.save(bytes);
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
