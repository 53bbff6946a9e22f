// Opening the repository for an account space, switching spaces, and adopting local data into a fresh
// account space. Every step that touches the database handle runs under the store's lock.
import { fixReaderBgOnce, importLocalStorageOnce, loadCacheFromDb, loadCacheFromLocal } from "./cacheLoad";
import { loadCovers } from "./bookCovers";
import { cachedRows, installHideHandlers, markDirty, rewriteDirtyTables } from "./flush";
import { LOCAL_SPACE, normalizeSpace, spaceKey } from "./imageStore";
import { readText, SPACE_KEY, writeText } from "./localKeys";
import { MainSqlite } from "./mainSqlite";
import { migrateDatabase } from "./migrate";
import { MIGRATIONS } from "./migrations";
import { booksCodec, LIST_CODECS } from "./rows";
import { notifyDataChanged, type ListTable, type StoreState } from "./state";
import { snapshotOf } from "./tableDiff";

function rememberSpace(s: StoreState, space: string | null): void {
  writeText(s.deps.storage, SPACE_KEY, space ?? LOCAL_SPACE);
}

/** The space named in `qm.repo.space` ("__local__" is the local space, null), else the fallback. */
export function rememberedSpace(s: StoreState, fallback: string | null): string | null {
  const stored = (readText(s.deps.storage, SPACE_KEY) ?? "").trim();
  if (stored === "") return normalizeSpace(fallback);
  return normalizeSpace(stored);
}

const migrate = (s: StoreState, db: MainSqlite) => migrateDatabase(db, MIGRATIONS, s.deps.now);

/**
 * Fills the cache from the open database (what each table holds is noted as written), then puts the stored
 * covers into the books. Covers still inside the rows are moved out by the next flush.
 */
async function reloadCache(s: StoreState): Promise<void> {
  s.cache = loadCacheFromDb(s.db!);
  s.rowsOf = {};
  s.edits = {};
  for (const name of Object.keys(LIST_CODECS) as ListTable[]) {
    s.written[name] = snapshotOf(name === "books" ? s.cache.books.map((b) => booksCodec.write(b)) : cachedRows(s, name));
  }
  fixReaderBgOnce(s);
  if ((await loadCovers(s)) > 0) {
    s.compactAfterSave = true;
    markDirty(s, "books");
  }
}

/** Opens the repository once per page; never rejects. Falls back to local storage when the database fails. */
export function initRepository(s: StoreState, space: string | null): Promise<void> {
  s.initPromise ??= s.lock.run(async () => {
    const target = normalizeSpace(space);
    const db = new MainSqlite(s.deps.images, s.deps.loadEngine);
    db.onCompactWanted = (key) => s.deps.compact?.(key);
    try {
      await db.init(target);
      await migrate(s, db);
      s.db = db;
      s.space = target;
      rememberSpace(s, target);
      await importLocalStorageOnce(s);
      await reloadCache(s);
      await s.deps.images.keepOpen();
    } catch (e) {
      s.deps.log.error("[repo] SQLite init failed, fallback to localStorage", e);
      db.close();
      s.db = null;
      s.space = target;
      s.cache = loadCacheFromLocal(s);
      fixReaderBgOnce(s);
    }
    installHideHandlers(s);
  });
  return s.initPromise;
}

/** Saves what the space being left holds: dirty tables are flushed first. Failures reach the caller. */
async function saveCurrent(s: StoreState): Promise<void> {
  if (s.dirty.size > 0) rewriteDirtyTables(s);
  await s.db!.persist();
}

/**
 * Under the lock: saves the current space, opens and migrates the target, reloads the cache. When opening or
 * migrating the target fails, the previous space is reopened from its saved image (the cache still holds its
 * records), so no later flush writes one account's records into another's space; the error is rethrown.
 */
async function switchLocked(s: StoreState, target: string | null): Promise<void> {
  const db = s.db!;
  const previous = s.space;
  await saveCurrent(s);
  try {
    await db.open(target);
    await migrate(s, db);
  } catch (e) {
    await db.open(previous);
    throw e;
  }
  s.space = target;
  await reloadCache(s);
}

/** Runs a space change with the switching flag set, so that a page-hide save leaves the handle alone. */
async function switching<T>(s: StoreState, work: () => Promise<T>): Promise<T> {
  s.switching = true;
  try {
    return await work();
  } finally {
    s.switching = false;
  }
}

export async function switchSpace(s: StoreState, space: string | null): Promise<void> {
  const target = normalizeSpace(space);
  if (target === s.space) return;
  if (s.db) await s.lock.run(() => (target === s.space ? undefined : switching(s, () => switchLocked(s, target))));
  else s.space = target;
  rememberSpace(s, target);
  notifyDataChanged(s);
}

function countRows(db: MainSqlite, table: string): number {
  try {
    const n = db.select<{ n: unknown }>(`SELECT COUNT(*) AS n FROM ${table}`)[0]?.n;
    return typeof n === "number" ? n : 0;
  } catch {
    return 0;
  }
}

/**
 * Copies the user's current data into the account's space when that space holds nothing, and makes it
 * current. True when it copied; an account space that holds anything is never overwritten.
 */
export async function adoptLocalData(s: StoreState, accountId: string | null): Promise<boolean> {
  const account = normalizeSpace(accountId);
  if (!s.db || account === null) return false;
  const adopted = await s.lock.run(() => switching(s, async () => {
    const db = s.db!;
    const fromCurrent = s.space !== account;
    await saveCurrent(s);
    const other = await db.peek(account);
    let total: number;
    try {
      total = countRows(other, "books") + countRows(other, "marks") + countRows(other, "progress");
    } finally {
      other.close();
    }
    if (!fromCurrent) total += s.cache.books.length + s.cache.marks.length + s.cache.progress.length;
    if (total !== 0) return false;
    // the covers first: a copy cut short leaves records no row refers to, which the next opening removes
    await s.deps.covers.copySpace(fromCurrent ? db.spaceKey! : spaceKey(null), spaceKey(account));
    if (fromCurrent) {
      await db.copyCurrentTo(account);
      await switchLocked(s, account);
      rememberSpace(s, account);
    } else {
      if (!(await db.copySpaceTo(null, account))) return false;
      await db.reload();
      await migrate(s, db);
      await reloadCache(s);
    }
    return true;
  }));
  if (adopted) notifyDataChanged(s);
  return adopted;
}
