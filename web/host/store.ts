// Small JSON key-value files (plugin "store"): one file per name, such as "settings.json", kept in
// the application's data folder. The host writes every change at once, so `save` only confirms it.
// Browser: the same operations on one local-storage entry per file ("quillmar.store:<name>"),
// also written at every change. A value read back is what JSON made of it; a missing key is null.
import { invoke, isDesktopRuntime } from "./bridge";

export interface KeyValueStore {
  readonly path: string;
  get<T = unknown>(key: string): Promise<T | null>;
  set(key: string, value: unknown): Promise<void>;
  has(key: string): Promise<boolean>;
  /** True when the key was there. */
  delete(key: string): Promise<boolean>;
  keys(): Promise<string[]>;
  values(): Promise<unknown[]>;
  entries(): Promise<[string, unknown][]>;
  length(): Promise<number>;
  clear(): Promise<void>;
  /** Same as clear: the store has no defaults. */
  reset(): Promise<void>;
  save(): Promise<void>;
  /** Drops what is held in memory and reads the file again. */
  reload(): Promise<void>;
}

type Values = Record<string, unknown>;

const LOCAL_PREFIX = "quillmar.store:";

/** A plain file name: not empty, no "/", not "." or "..". The host applies the same rule. */
function checkName(path: string): void {
  if (!path || path.includes("/") || path.includes("\0") || path === "." || path === "..") {
    throw `invalid store path: ${path}`;
  }
}

function hostStore(path: string): KeyValueStore {
  const call = <T>(command: string, args: Record<string, unknown> = {}) =>
    invoke<T>(`plugin:store|${command}`, { path, ...args });
  const none = async (command: string) => {
    await call<null>(command);
  };
  return {
    path,
    get: (key) => call("get", { key }),
    set: async (key, value) => {
      await call<null>("set", { key, value: value ?? null });
    },
    has: (key) => call("has", { key }),
    delete: (key) => call("delete", { key }),
    keys: () => call("keys"),
    values: () => call("values"),
    entries: () => call("entries"),
    length: () => call("length"),
    clear: () => none("clear"),
    reset: () => none("reset"),
    save: () => none("save"),
    reload: () => none("reload"),
  };
}

function localStore(path: string): KeyValueStore {
  const entry = LOCAL_PREFIX + path;
  // Read fresh every time: another tab may have written meanwhile. An unreadable entry reads as empty.
  const read = (): Values => {
    try {
      const parsed: unknown = JSON.parse(localStorage.getItem(entry) ?? "{}");
      return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Values) : {};
    } catch {
      return {};
    }
  };
  const write = (values: Values) => localStorage.setItem(entry, JSON.stringify(values));
  // Every operation as a promise, so a failing local storage (quota, disabled) rejects like the host.
  const op = <T>(fn: (values: Values) => T) => new Promise<T>((resolve) => resolve(fn(read())));
  const has = (v: Values, key: string) => Object.prototype.hasOwnProperty.call(v, key);
  // in key order, as the host lists them
  const sorted = (v: Values) => Object.entries(v).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return {
    path,
    get: <T>(key: string) => op((v) => (has(v, key) ? (v[key] as T) : null)),
    set: (key, value) =>
      op((v) => {
        v[key] = JSON.parse(JSON.stringify(value ?? null));
        write(v);
      }),
    has: (key) => op((v) => has(v, key)),
    delete: (key) =>
      op((v) => {
        if (!has(v, key)) return false;
        delete v[key];
        write(v);
        return true;
      }),
    keys: () => op((v) => sorted(v).map(([k]) => k)),
    values: () => op((v) => sorted(v).map(([, value]) => value)),
    entries: () => op(sorted),
    length: () => op((v) => Object.keys(v).length),
    clear: () => op(() => write({})),
    reset: () => op(() => write({})),
    save: () => op(() => undefined),
    reload: () => op(() => undefined),
  };
}

/** Opens the store kept in the file `path` (a plain name such as "settings.json"). */
export async function loadStore(path: string): Promise<KeyValueStore> {
  checkName(path);
  if (!isDesktopRuntime()) return localStore(path);
  await invoke("plugin:store|load", { path });
  return hostStore(path);
}
