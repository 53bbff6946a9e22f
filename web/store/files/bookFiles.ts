// Book bytes kept in the page's IndexedDB: database "quillmar", store "files", text key -> Blob.
// One connection serves every call: opening the database costs a round trip to the browser's storage
// process, and a book's first read at the click should not wait for it (`warmBookFiles` opens it while the
// shelf is idle). The connection gives way to a newer version or a deletion of the database, and the next
// call opens another.

const DB_NAME = "quillmar";
const DB_VERSION = 1;
const STORE = "files";

function openFilesDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let req: IDBOpenDBRequest;
    try {
      req = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      reject(e);
      return;
    }
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
    };
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
    req.onblocked = () => reject(new Error("IndexedDB open blocked"));
  });
}

/** The open connection, and the factory it came from (tests swap the global one). */
let shared: { factory: IDBFactory; db: Promise<IDBDatabase> } | null = null;

function filesDb(): Promise<IDBDatabase> {
  if (shared && shared.factory === indexedDB) return shared.db;
  const entry = { factory: indexedDB, db: openFilesDb() };
  shared = entry;
  const forget = () => {
    if (shared === entry) shared = null;
  };
  entry.db.then(
    (db) => {
      db.onversionchange = () => {
        forget();
        db.close();
      };
      db.onclose = forget;
    },
    forget,
  );
  return entry.db;
}

/** Opens the connection ahead of the first read; failures are left to that read. */
export function warmBookFiles(): void {
  if (typeof indexedDB === "undefined") return;
  filesDb().catch(() => undefined);
}

/** Runs one transaction on the files store; resolves with `pick()` once the transaction completes. */
async function withStore<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => () => T): Promise<T> {
  let db = await filesDb();
  let tx: IDBTransaction;
  try {
    tx = db.transaction(STORE, mode);
  } catch {
    // closed behind our back (the browser may close an idle connection): once more on a new one
    shared = null;
    db = await filesDb();
    tx = db.transaction(STORE, mode);
  }
  return new Promise<T>((resolve, reject) => {
    const pick = work(tx.objectStore(STORE));
    tx.oncomplete = () => resolve(pick());
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error("IndexedDB transaction aborted"));
  });
}

/** Stores the blob under the key, replacing an earlier entry; rejects when the transaction fails (e.g. quota). */
export function putBookFile(id: string, blob: Blob): Promise<void> {
  return withStore("readwrite", (store) => {
    store.put(blob, id);
    return () => undefined;
  });
}

/** The stored blob, or null when nothing is kept under the key. */
export function getBookFile(id: string): Promise<Blob | null> {
  return withStore("readonly", (store) => {
    const req = store.get(id);
    return () => (req.result instanceof Blob ? req.result : null);
  });
}

export function deleteBookFile(id: string): Promise<void> {
  return withStore("readwrite", (store) => {
    store.delete(id);
    return () => undefined;
  });
}
