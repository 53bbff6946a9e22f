// Book bytes kept in the page's IndexedDB: database "quillmar", store "files", text key -> Blob.
// Each call opens its own connection and closes it when its transaction is over.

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

/** Runs one transaction on the files store; resolves with `pick()` once the transaction completes. */
async function withStore<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => () => T): Promise<T> {
  const db = await openFilesDb();
  try {
    return await new Promise<T>((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const pick = work(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(pick());
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error ?? new Error("IndexedDB transaction aborted"));
    });
  } finally {
    db.close();
  }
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
