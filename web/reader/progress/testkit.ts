// Test kit for the reader's progress hooks: a real store (sql.js over a fake IndexedDB) standing in for the
// page's store module, fresh for each test, and a small fake document with line anchors.
import type { BookDocument, LineAnchor } from "../../formats";
import type { BookMeta } from "../../store";
import { loadNodeEngine, newStore, newWorld, type TestWorld } from "../../store/testkit";
import { IDBKeyRange } from "fake-indexeddb";
import { chainOf, replay, type ChangeRecord } from "../../store/changeLog";
import { spaceKey } from "../../store/imageStore";

type Store = ReturnType<typeof newStore>;

export const live: { store: Store | null; world: TestWorld | null } = { store: null, world: null };

const current = (): Store => {
  if (!live.store) throw new Error("freshStore() first");
  return live.store;
};

/** For `vi.mock("../../store", (orig) => import("./testkit").then((k) => k.storeModule(orig)))`. */
export async function storeModule(importOriginal: () => Promise<unknown>) {
  const actual = (await importOriginal()) as Record<string, unknown>;
  const repo = new Proxy({}, { get: (_t, key) => (current().repo as Record<string | symbol, unknown>)[key] });
  return { ...actual, repo, saveEverythingNow: () => current().saveEverythingNow(), saveOnHide: () => current().saveOnHide() };
}

export async function freshStore(): Promise<Store> {
  live.world = newWorld();
  live.store = newStore(live.world);
  await live.store.initRepository(null);
  return live.store;
}

/** Lets the fake IndexedDB and promise chains run without moving fake timers. */
export async function settle(rounds = 40): Promise<void> {
  for (let i = 0; i < rounds; i++) await new Promise<void>((ok) => setImmediate(ok));
}

/**
 * The progress rows of the local space saved in IndexedDB, read as a restart would: the base image with the
 * change records saved since replayed on it. Read here rather than through the image store: under jsdom the
 * stored bytes come back as another realm's Uint8Array.
 */
export async function savedProgressRows(): Promise<unknown[][]> {
  const key = spaceKey(null);
  const idb = await new Promise<IDBDatabase>((ok, fail) => {
    const r = live.world!.images.factory.open("qm-main-sqlite");
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  });
  const read = <T>(k: IDBValidKey | IDBKeyRange, all = false) =>
    new Promise<T>((ok, fail) => {
      const store = idb.transaction("sqlite").objectStore("sqlite");
      const r = all ? store.getAll(k) : store.get(k);
      r.onsuccess = () => ok(r.result as T);
      r.onerror = () => fail(r.error);
    });
  const meta = await read<{ upTo?: number; parts?: number } | undefined>([key, 0]);
  // the base in its parts, or stored whole by an older save
  const raw =
    typeof meta?.parts === "number"
      ? (await read<ArrayLike<number>[]>(IDBKeyRange.bound([key, "base", 0], [key, "base", Infinity]), true)).flatMap((p) => Array.from(p))
      : await read<ArrayLike<number> | undefined>(key);
  const records = await read<ChangeRecord[]>(IDBKeyRange.bound([key, 1], [key, Infinity]), true);
  idb.close();
  if (!raw) return [];
  const db = new (await loadNodeEngine()).Database(Uint8Array.from(raw));
  try {
    const upTo = meta?.upTo ?? 0;
    replay(db, upTo, chainOf({ upTo, records }));
    return db.exec("SELECT book_id, page FROM progress")[0]?.values ?? [];
  } finally {
    db.close();
  }
}

export const book = (id: string, over: Partial<BookMeta> = {}): BookMeta => ({
  id, title: id, author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id, ...over,
});

/**
 * A flow-like document whose pages each start a block: page p begins at block p × `blocksPerPage`, so a
 * "font change" is a new fake with another `blocksPerPage`.
 */
export function fakeDoc(pageCount: number, blocksPerPage = 1, extra: Partial<BookDocument> = {}): BookDocument {
  return {
    pageCount,
    meta: { title: "t", author: "", publisher: "", isbn: "", description: "" },
    toc: [],
    render: async () => {
      throw new Error("not painted in tests");
    },
    pageOfMark: () => 0,
    lineAtPage: (page: number): LineAnchor => ({ blockIdx: page * blocksPerPage, offset: 0 }),
    pageOfLine: (x: LineAnchor) => Math.floor(x.blockIdx / blocksPerPage),
    search: async () => [],
    destroy: () => undefined,
    ...extra,
  } as BookDocument;
}
