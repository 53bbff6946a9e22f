// Local-storage keys of the page store, and whole-value JSON reads and writes over them.

/** The remembered account space: an account id or "__local__". */
export const SPACE_KEY = "qm.repo.space";
/** "1" once the one-time reader-background fix has run. */
export const EINK_FIX_KEY = "qm.migrated.eink.v1";

/** The turn direction ("h" or "v"): the settings row has no column for it, so it is kept here. */
export const FLIP_DIRECTION_KEY = "qm.settings.flipDirection";

/** The local-storage form of each cached table (the store when the database cannot be opened). */
export const RECORD_KEYS = {
  books: "qm.books",
  progress: "qm.progress",
  bookmarks: "qm.bookmarks",
  marks: "qm.marks",
  settings: "qm.settings",
  shares: "qm.shares",
  sessions: "qm.sessions",
  cards: "qm.cards",
} as const;

export type StorageLike = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export function defaultStorage(): StorageLike | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export function readText(storage: StorageLike | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(storage: StorageLike | null, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // a failed write is ignored
  }
}

/** The parsed value, or undefined when absent or unreadable. */
export function readJson(storage: StorageLike | null, key: string): unknown {
  const raw = readText(storage, key);
  if (raw === null) return undefined;
  try {
    return JSON.parse(raw) as unknown;
  } catch {
    return undefined;
  }
}

export function readJsonList<T>(storage: StorageLike | null, key: string): T[] {
  const v = readJson(storage, key);
  return Array.isArray(v) ? (v as T[]) : [];
}

export function writeJson(storage: StorageLike | null, key: string, value: unknown): void {
  writeText(storage, key, JSON.stringify(value));
}
