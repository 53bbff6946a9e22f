// Filling the cache: from the open database, or from the local-storage form of the records.
import { EINK_FIX_KEY, readJson, readJsonList, readText, RECORD_KEYS, writeJson, writeText } from "./localKeys";
import type { MainSqlite } from "./mainSqlite";
import { READER_SETTINGS_DEFAULTS, type ReaderSettings } from "./records";
import { booksCodec, LIST_CODECS, sessionsCodec, settingsCodec } from "./rows";
import { rewriteTable } from "./flush";
import type { RepoCache, StoreState } from "./state";

function settingsOverDefaults(stored: unknown): ReaderSettings {
  const own = stored && typeof stored === "object" && !Array.isArray(stored) ? stored : {};
  return { ...READER_SETTINGS_DEFAULTS, ...own } as ReaderSettings;
}

export function loadCacheFromDb(db: MainSqlite): RepoCache {
  const all = <T>(codec: { table: string; read: (r: never) => T }) =>
    db.select(`SELECT * FROM ${codec.table} ORDER BY rowid`).map((r) => codec.read(r as never));
  const settingsRow = db.select("SELECT * FROM settings WHERE id = 1")[0];
  return {
    books: all(LIST_CODECS.books),
    progress: all(LIST_CODECS.progress),
    bookmarks: all(LIST_CODECS.bookmarks),
    marks: all(LIST_CODECS.marks),
    shares: all(LIST_CODECS.shares),
    cards: all(LIST_CODECS.cards),
    settings: settingsRow ? settingsCodec.read(settingsRow) : { ...READER_SETTINGS_DEFAULTS },
    readingSessions: db
      .select(`SELECT book_id, started_at, duration_sec FROM ${sessionsCodec.table} ORDER BY id`)
      .map((r) => sessionsCodec.read(r)),
  };
}

export function loadCacheFromLocal(s: StoreState): RepoCache {
  const st = s.deps.storage;
  return {
    books: readJsonList(st, RECORD_KEYS.books),
    progress: readJsonList(st, RECORD_KEYS.progress),
    bookmarks: readJsonList(st, RECORD_KEYS.bookmarks),
    marks: readJsonList(st, RECORD_KEYS.marks),
    shares: readJsonList(st, RECORD_KEYS.shares),
    cards: readJsonList(st, RECORD_KEYS.cards),
    readingSessions: readJsonList(st, RECORD_KEYS.sessions),
    settings: settingsOverDefaults(readJson(st, RECORD_KEYS.settings)),
  };
}

/**
 * One-time import of the records once kept in local storage: only into a database without books, and only
 * when `qm.books` lists some. Sessions and cards are not imported; the keys stay in place.
 */
export async function importLocalStorageOnce(s: StoreState): Promise<void> {
  const db = s.db!;
  const st = s.deps.storage;
  const count = db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${booksCodec.table}`)[0]?.n ?? 0;
  const books = readJsonList(st, RECORD_KEYS.books);
  if (count > 0 || books.length === 0) return;
  const local = loadCacheFromLocal(s);
  s.cache = { ...s.cache, books: local.books, progress: local.progress, bookmarks: local.bookmarks, marks: local.marks, settings: local.settings, shares: local.shares };
  for (const t of ["books", "progress", "bookmarks", "marks", "settings", "shares"] as const) rewriteTable(s, t);
  await db.persist();
  s.deps.log.log("[repo] migrated localStorage -> SQLite", {
    books: local.books.length,
    progress: local.progress.length,
    bookmarks: local.bookmarks.length,
    marks: local.marks.length,
    shares: local.shares.length,
  });
}

/** Turns a stored "black" reader background into "eink", once per browser profile. */
export function fixReaderBgOnce(s: StoreState): void {
  const st = s.deps.storage;
  try {
    if (readText(st, EINK_FIX_KEY) === "1") return;
    if (s.cache.settings.readerBg === "black") {
      s.cache.settings = { ...s.cache.settings, readerBg: "eink" };
      if (s.db) s.db.exec("UPDATE settings SET reader_bg = 'eink' WHERE id = 1");
      const stored = readJson(st, RECORD_KEYS.settings);
      if (stored && typeof stored === "object") writeJson(st, RECORD_KEYS.settings, { ...stored, readerBg: "eink" });
    }
    writeText(st, EINK_FIX_KEY, "1");
  } catch {
    // storage errors are ignored
  }
}
