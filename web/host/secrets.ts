// The one place for the page's secrets: the sign-in token, the login password, the sync
// passphrase, the model API key, the Notion token. Values are loaded into memory once at start-up
// (`loadSecrets`), so reads are synchronous; writes and removals take effect in memory at once and
// are stored in the background.
// Desktop: the system's credential store through the host (memory only for the session when the
//   desktop has none). Browser: IndexedDB, each value encrypted with AES-GCM under a key that
//   cannot be exported. Never plain local storage: values found there from older versions are
//   moved in and removed.
import { invoke, isDesktopRuntime } from "./bridge";

export const SECRET_KEYS = {
  syncToken: "qm.sync.token",
  syncPassword: "qm.sync.pw",
  syncPassphrase: "qm.sync.autopass",
  aiApiKey: "qm.ai.external.apiKey",
  notionToken: "qm.export.notion.token",
} as const;

export type SecretStorage = "secret-service" | "memory" | "browser-encrypted" | "none";

interface Backend {
  load(): Promise<{ values: Record<string, string>; storage: SecretStorage }>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

const values = new Map<string, string>();
let storage: SecretStorage = "none";
let loading: Promise<void> | null = null;
let backend: Backend | null = null;
let queue: Promise<void> = Promise.resolve();

const hostBackend: Backend = {
  load: () => invoke<{ values: Record<string, string>; storage: SecretStorage }>("plugin:secrets|load", {}),
  set: async (key, value) => {
    await invoke("plugin:secrets|set", { key, value });
  },
  remove: async (key) => {
    await invoke("plugin:secrets|remove", { key });
  },
};

// --- browser: IndexedDB "qm-secrets", store "kv": "key" -> CryptoKey, "v:<name>" -> {iv, data}
const DB_NAME = "qm-secrets";
const STORE = "kv";
const KEY_ID = "key";

function request<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function openDb(): Promise<IDBDatabase> {
  const r = indexedDB.open(DB_NAME, 1);
  r.onupgradeneeded = () => r.result.createObjectStore(STORE);
  return request(r);
}

async function withStore<T>(mode: IDBTransactionMode, body: (s: IDBObjectStore) => Promise<T>): Promise<T> {
  const db = await openDb();
  try {
    const tx = db.transaction(STORE, mode);
    const done = new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
    const out = await body(tx.objectStore(STORE));
    await done;
    return out;
  } finally {
    db.close();
  }
}

let cryptoKey: Promise<CryptoKey> | null = null;
function browserKey(): Promise<CryptoKey> {
  cryptoKey ??= (async () => {
    const existing = await withStore("readonly", (s) => request(s.get(KEY_ID)));
    if (existing) return existing as CryptoKey;
    const key = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["encrypt", "decrypt"]);
    await withStore("readwrite", (s) => request(s.put(key, KEY_ID)));
    return key;
  })();
  cryptoKey.catch(() => (cryptoKey = null));
  return cryptoKey;
}

interface Sealed {
  iv: Uint8Array<ArrayBuffer>;
  data: ArrayBuffer;
}

const browserBackend: Backend = {
  async load() {
    const key = await browserKey();
    const out: Record<string, string> = {};
    const entries = await withStore("readonly", async (s) => {
      const [keys, vals] = await Promise.all([request(s.getAllKeys()), request(s.getAll())]);
      return keys.map((k, i) => [String(k), vals[i]] as const);
    });
    for (const [k, sealed] of entries) {
      if (!k.startsWith("v:")) continue;
      try {
        const { iv, data } = sealed as Sealed;
        const plain = await crypto.subtle.decrypt({ name: "AES-GCM", iv }, key, data);
        out[k.slice(2)] = new TextDecoder().decode(plain);
      } catch {
        // unreadable (e.g. the key was lost): treated as absent
      }
    }
    return { values: out, storage: "browser-encrypted" };
  },
  async set(name, value) {
    const key = await browserKey();
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const data = await crypto.subtle.encrypt({ name: "AES-GCM", iv }, key, new TextEncoder().encode(value));
    await withStore("readwrite", (s) => request(s.put({ iv, data } satisfies Sealed, "v:" + name)));
  },
  async remove(name) {
    await withStore("readwrite", (s) => request(s.delete("v:" + name)));
  },
};

function persist(op: (b: Backend) => Promise<void>): Promise<void> {
  const b = backend;
  if (!b) return Promise.resolve();
  queue = queue.then(() => op(b)).catch((e) => console.warn("[secrets] 保存失败", String(e)));
  return queue;
}

// Values older versions kept in plain local storage move into the store.
async function adoptLegacyValues(): Promise<void> {
  let ls: Storage;
  try {
    ls = window.localStorage;
  } catch {
    return;
  }
  for (const key of Object.values(SECRET_KEYS)) {
    let legacy: string | null = null;
    try {
      legacy = ls.getItem(key);
    } catch {
      legacy = null;
    }
    if (legacy === null) continue;
    if (!values.has(key) && legacy !== "") {
      values.set(key, legacy);
      await persist((b) => b.set(key, legacy as string));
    }
    try {
      ls.removeItem(key);
    } catch {
      // nothing more to do
    }
  }
}

/** Loads every stored secret into memory. Call once at start-up, before anything reads a secret. */
export function loadSecrets(): Promise<void> {
  loading ??= (async () => {
    backend = isDesktopRuntime() ? hostBackend : typeof indexedDB !== "undefined" && globalThis.crypto?.subtle ? browserBackend : null;
    try {
      if (backend) {
        const loaded = await backend.load();
        for (const [k, v] of Object.entries(loaded.values)) if (!values.has(k)) values.set(k, v);
        storage = loaded.storage;
      }
    } catch (e) {
      console.warn("[secrets] 读取失败，本次仅保存在内存中", String(e));
      backend = null;
      storage = "memory";
    }
    if (!backend && storage === "none") storage = "memory";
    await adoptLegacyValues();
  })();
  return loading;
}

export function getSecret(key: string): string | null {
  return values.get(key) ?? null;
}

/** Takes effect at once; the returned promise settles when it is stored. */
export function setSecret(key: string, value: string): Promise<void> {
  values.set(key, value);
  return persist((b) => b.set(key, value));
}

export function removeSecret(key: string): Promise<void> {
  values.delete(key);
  return persist((b) => b.remove(key));
}

/** Where secrets are kept in this session. */
export function secretStorage(): SecretStorage {
  return storage;
}

/** Forgets everything in memory (tests). */
export function __resetSecrets(): void {
  values.clear();
  storage = "none";
  loading = null;
  backend = null;
  cryptoKey = null;
  queue = Promise.resolve();
}
