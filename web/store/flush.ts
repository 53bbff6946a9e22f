// Writing the cache back: dirty tables are rewritten in SQL on a short timer and what changed is saved;
// in local-storage mode the tables go to their `qm.` keys. Saves are debounced, or done at once when the
// page is hidden or about to exit.
import { bookRow, dropUnusedCovers, storeNewCovers } from "./bookCovers";
import { RECORD_KEYS, writeJson } from "./localKeys";
import { insertSql, LIST_CODECS, prependSql, settingsCodec, updateSql, type TableCodec } from "./rows";
import { FLUSH_DELAY_MS, PERSIST_DEBOUNCE_MS, type DirtyTable, type ListTable, type StoreState } from "./state";
import { planTableWrite, type RowValues } from "./tableDiff";
import { planEdits, type TableEdit } from "./tableEdits";

type EditedTable = Exclude<ListTable, "books">;

/** A record's row: as last written when it is the same object, else converted (and kept). */
function rowOf(s: StoreState, table: EditedTable): (record: object) => RowValues {
  const codec = LIST_CODECS[table] as TableCodec<object>;
  const known = (s.rowsOf[table] ??= new WeakMap());
  return (r) => {
    let row = known.get(r);
    if (!row) known.set(r, (row = codec.write(r)));
    return row;
  };
}

/** The rows of a cached table: a record's row as last written when it is the same object, else converted. */
export function cachedRows(s: StoreState, table: EditedTable): RowValues[] {
  return (s.cache[table] as object[]).map(rowOf(s, table));
}

/** Forgets the rows of a table's records: the next flush converts every record again. */
export function forgetRows(s: StoreState, table: DirtyTable): void {
  if (table !== "settings") delete s.rowsOf[table];
}

/**
 * Writes one table from the cache inside a transaction (all of it or, on an error, nothing). Afterwards the
 * table holds exactly the cached list in list order; only the rows that differ from the last write change.
 */
export function rewriteTable(s: StoreState, table: DirtyTable): void {
  const db = s.db!;
  if (table === "settings") {
    db.transaction(() => {
      db.exec("DELETE FROM settings");
      db.exec(insertSql(settingsCodec), settingsCodec.write(s.cache.settings));
    });
    return;
  }
  const codec = LIST_CODECS[table];
  const edits = table === "books" ? null : s.edits[table];
  delete s.edits[table];
  const prev = s.written[table] ?? null;
  // the repository's own writes, when they are all that changed: their rows, without comparing the table
  const edited = edits && prev && table !== "books" ? planEdits(prev, edits, rowOf(s, table)) : null;
  const plan = edited
    ? { full: false, ...edited.plan }
    : planTableWrite(prev, table === "books" ? s.cache.books.map((b) => bookRow(s, b)) : cachedRows(s, table));
  s.written[table] = null; // unknown until the transaction has committed
  db.transaction(() => {
    if (plan.full) db.exec(`DELETE FROM ${codec.table}`);
    else db.execMany(`DELETE FROM ${codec.table} WHERE ${codec.columns[0]} = ?`, plan.deletes.map((k) => [k]));
    db.execMany(updateSql(codec), plan.updates.map((r) => [...r.slice(1), r[0]]));
    db.execMany(insertSql(codec), plan.inserts);
    if (plan.prepends.length > 0) db.execMany(prependSql(codec), [...plan.prepends].reverse());
  });
  if (edited) {
    edited.apply();
    s.written[table] = prev;
  } else {
    s.written[table] = (plan as ReturnType<typeof planTableWrite>).next;
  }
}

/**
 * Rewrites the dirty tables (taken out of the dirty set). A table whose rewrite fails is rolled back and
 * stays dirty, so a later save never holds it half-written and the next flush tries it again.
 */
export function rewriteDirtyTables(s: StoreState): void {
  const tables = [...s.dirty];
  s.dirty.clear();
  if (!s.db) {
    for (const t of tables) writeJson(s.deps.storage, RECORD_KEYS[t], s.cache[t]);
    return;
  }
  for (const t of tables) {
    try {
      rewriteTable(s, t);
    } catch (e) {
      s.dirty.add(t);
      s.deps.log.error(`[repo] flush of ${t} failed`, e);
    }
  }
}

/**
 * One flush pass under the lock: store new covers, rewrite what is dirty, save; once the save has landed,
 * drop the covers no row refers to any more.
 */
async function flushPass(s: StoreState): Promise<void> {
  if (s.dirty.size === 0) return;
  if (s.db && s.dirty.has("books")) await storeNewCovers(s);
  rewriteDirtyTables(s);
  if (!s.db) return;
  try {
    await s.db.persist();
  } catch (e) {
    s.deps.log.error("[repo] persist to IndexedDB failed", e);
    return;
  }
  await dropUnusedCovers(s);
  if (s.compactAfterSave && s.db.spaceKey) {
    s.compactAfterSave = false;
    s.deps.compact?.(s.db.spaceKey);
  }
}

/** Runs the flush now; a flush requested while one runs makes it run once more right after. */
export function flush(s: StoreState): Promise<void> {
  if (s.flushTimer !== null) {
    clearTimeout(s.flushTimer);
    s.flushTimer = null;
  }
  if (s.flushing) {
    s.flushAgain = true;
    return s.flushing;
  }
  const run = (async () => {
    try {
      do {
        s.flushAgain = false;
        await s.lock.run(() => flushPass(s));
      } while (s.flushAgain);
    } finally {
      s.flushing = null;
    }
  })();
  s.flushing = run;
  return run;
}

/** Marks a table dirty as changed in any way: the flush compares it whole. */
export function markDirty(s: StoreState, table: DirtyTable): void {
  if (table !== "settings") s.edits[table] = null;
  schedule(s, table);
}

/** Marks a table dirty with the repository's writes to it, which the flush writes without comparing. */
export function markEdited(s: StoreState, table: ListTable, ...edits: TableEdit[]): void {
  const known = s.dirty.has(table) ? s.edits[table] : (s.edits[table] = []);
  known?.push(...edits);
  schedule(s, table);
}

function schedule(s: StoreState, table: DirtyTable): void {
  s.dirty.add(table);
  if (s.flushing) {
    s.flushAgain = true;
    return;
  }
  if (s.flushTimer === null) {
    s.flushTimer = setTimeout(() => {
      s.flushTimer = null;
      void flush(s);
    }, FLUSH_DELAY_MS);
  }
}

/** Saves the current image, under the lock; does nothing in local-storage mode. */
function persist(s: StoreState): Promise<void> {
  return s.lock.run(async () => {
    if (s.db) await s.db.persist();
  });
}

export function schedulePersist(s: StoreState): void {
  if (s.persistTimer !== null) clearTimeout(s.persistTimer);
  s.persistTimer = setTimeout(() => {
    s.persistTimer = null;
    persist(s).catch((e) => s.deps.log.error("[db] 防抖落盘失败：", e));
  }, PERSIST_DEBOUNCE_MS);
}

export function persistNow(s: StoreState): Promise<void> {
  if (s.persistTimer !== null) {
    clearTimeout(s.persistTimer);
    s.persistTimer = null;
  }
  return persist(s);
}

/**
 * Writes everything now: waits for a running flush, flushes what is dirty, then saves the image.
 * The desktop host calls it before quitting; the page runs it when it is hidden.
 */
export async function saveEverythingNow(s: StoreState): Promise<void> {
  if (s.flushing) await s.flushing;
  if (s.dirty.size > 0 || s.flushTimer !== null) await flush(s);
  await persistNow(s);
}

/**
 * The save for a page that is going away: dirty tables are rewritten and the image write is issued before this
 * returns (an asynchronous chain would not get to start its IndexedDB write once the page unloads). That holds
 * while a flush or a save is under way too: its own write may not have been issued yet, and the image now
 * holds everything it would write. Only a space switch in progress, or no kept connection, takes the ordinary
 * path.
 */
export function saveOnHide(s: StoreState): void {
  const ignore = () => undefined;
  const key = s.db?.spaceKey;
  if (!s.switching && (!s.db || key)) {
    // Nothing dirty, nothing waiting and nothing under way: the stored image is current (several hide
    // handlers, the store's own and the reader's, may run for one page-hide).
    const pending = s.dirty.size > 0 || s.flushTimer !== null || s.persistTimer !== null;
    if (!pending && s.lock.idle) return;
    if (s.flushTimer !== null) clearTimeout(s.flushTimer);
    if (s.persistTimer !== null) clearTimeout(s.persistTimer);
    s.flushTimer = s.persistTimer = null;
    rewriteDirtyTables(s);
    try {
      if (!s.db || s.db.persistSync()) return;
    } catch (e) {
      s.deps.log.error("[repo] persist to IndexedDB failed", e);
    }
  }
  saveEverythingNow(s).catch(ignore);
}

export function installHideHandlers(s: StoreState): void {
  const page = s.deps.page;
  if (!page || s.hideHandlersInstalled) return;
  s.hideHandlersInstalled = true;
  page.document.addEventListener("visibilitychange", () => {
    if (page.document.visibilityState === "hidden") saveOnHide(s);
  });
  page.window.addEventListener("pagehide", () => saveOnHide(s));
}
