// Test kit for the reader's progress hooks: a real store (sql.js over a fake IndexedDB) standing in for the
// page's store module, fresh for each test, and a small fake document with line anchors.
import type { BookDocument, LineAnchor } from "../../formats";
import type { BookMeta } from "../../store";
import { loadNodeEngine, newStore, newWorld, type TestWorld } from "../../store/testkit";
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
 * The progress rows of the local image saved in IndexedDB (what a restart would read). Read here rather than
 * through the image store: under jsdom the stored bytes come back as another realm's Uint8Array.
 */
export async function savedProgressRows(): Promise<unknown[][]> {
  const idb = await new Promise<IDBDatabase>((ok, fail) => {
    const r = live.world!.images.factory.open("qm-main-sqlite");
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  });
  const raw = await new Promise<ArrayLike<number> | undefined>((ok, fail) => {
    const r = idb.transaction("sqlite").objectStore("sqlite").get(spaceKey(null));
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  });
  idb.close();
  if (!raw) return [];
  const db = new (await loadNodeEngine()).Database(Uint8Array.from(raw));
  try {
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
