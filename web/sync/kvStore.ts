// The small key-value store the sync state lives in: local storage, with an in-memory copy that is read
// only where the page has no local storage.

export interface SyncKeyValueStore {
  get(key: string): string | null;
  set(key: string, value: string): void;
}

type Backing = Pick<Storage, "getItem" | "setItem">;

/** The page's local storage, or null where there is none or it cannot be used. */
export function pageStorage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/**
 * Writes go to memory and to local storage (a failed write is ignored); reads come from local storage when
 * it exists (a failed read is null), else from memory. There is no delete: clearing writes an empty value.
 */
export function createSyncKeyValueStore(storage: Backing | null = pageStorage()): SyncKeyValueStore {
  const memory = new Map<string, string>();
  return {
    get(key) {
      if (!storage) return memory.get(key) ?? null;
      try {
        return storage.getItem(key);
      } catch {
        return null;
      }
    },
    set(key, value) {
      memory.set(key, value);
      try {
        storage?.setItem(key, value);
      } catch {
        // the value lives in memory for this page's life
      }
    },
  };
}

/** The parsed value of a key, or undefined when missing or unparsable. */
export function readJsonValue(store: SyncKeyValueStore, key: string): unknown {
  const raw = store.get(key);
  if (raw === null || raw === "") return undefined;
  try {
    return JSON.parse(raw) as unknown;
  } catch {
    return undefined;
  }
}
