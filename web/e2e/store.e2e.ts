import { describe, expect, it } from "vitest";
import { watchProblems, useServedPage } from "./harness";

describe("the page store in Chromium under the desktop CSP", () => {
  const served = useServedPage({ testPage: "store" });

  it("opens the database from the bundled wasm, and the records survive a reload", async () => {
    const p = served.session.page;
    const problems = watchProblems(p);
    await p.goto(served.server.url);
    const opened = await p.evaluate(async () => {
      const { store, ready } = window.__storeProbe!;
      await ready;
      const { repo } = store;
      repo.upsertBook({ id: "bk1", title: "红楼梦", author: "曹雪芹", format: "epub", size: 10, pageCount: 0, cover: "data:image/jpeg;base64,AAAA", addedAt: 1, lastReadAt: null, sourceRef: "bk1" });
      repo.addMark({ id: "m1", bookId: "bk1", blockIdx: 3, start: 0, end: 4, text: "满纸荒唐言", color: "red", note: "O'Brien", createdAt: 5 });
      repo.setSettings({ ...repo.getSettings(), fontSize: 21 });
      repo.addReadingSession({ bookId: "bk1", startedAt: 100, durationSec: 60 });
      await store.saveEverythingNow();
      return store.usesDatabase();
    });
    expect(opened).toBe(true);

    await p.reload();
    const back = await p.evaluate(async () => {
      const { store, ready } = window.__storeProbe!;
      await ready;
      const { repo } = store;
      return {
        db: store.usesDatabase(),
        books: repo.listBooks().map((b) => [b.title, b.cover]),
        marks: repo.listMarks("bk1").map((m) => [m.text, m.note]),
        fontSize: repo.getSettings().fontSize,
        sessions: repo.listReadingSessions().length,
        space: localStorage.getItem("qm.repo.space"),
      };
    });
    expect(back).toEqual({
      db: true,
      books: [["红楼梦", "data:image/jpeg;base64,AAAA"]],
      marks: [["满纸荒唐言", "O'Brien"]],
      fontSize: 21,
      sessions: 1,
      space: "__local__",
    });
    expect(problems).toEqual([]);
  });

  it("keeps a write made in the same task as the reload (no timer gets to run)", async () => {
    const p = served.session.page;
    await p.goto(served.server.url);
    await p.evaluate(() => window.__storeProbe!.ready);
    await Promise.all([
      p.waitForEvent("load"),
      p.evaluate(() => {
        window.__storeProbe!.store.repo.addMark({ id: "quick", bookId: "bk1", blockIdx: 0, start: 0, end: 1, text: "快", color: "yellow", note: "", createdAt: 9 });
        location.reload();
      }),
    ]);
    const ids = await p.evaluate(async () => {
      const { store, ready } = window.__storeProbe!;
      await ready;
      return store.repo.listMarksAll().map((m) => m.id);
    });
    expect(ids).toContain("quick");
  });

  it("moves covers out of an image an earlier version saved with them inside, in the real IndexedDB", async () => {
    const p = served.session.page;
    await p.goto(served.server.url);
    const moved = await p.evaluate(async () => {
      const { store, ready, loadBrowserEngine, DbImageStore } = window.__storeProbe!;
      await ready;
      const cover = (i: number) => "data:image/png;base64," + btoa(String.fromCharCode(...Array.from({ length: 6000 }, (_, k) => (k * i) & 255)));
      // the earlier version: the database alone, covers in the rows
      const old = new store.MainSqlite(new DbImageStore(), loadBrowserEngine);
      await old.init("legacy");
      await store.migrateDatabase(old);
      for (let i = 1; i <= 3; i++) {
        old.exec("INSERT INTO books (id, title, author, format, size, page_count, cover, added_at, source_ref) VALUES (?, ?, '', 'epub', 1, 0, ?, 1, ?)", ["old" + i, "旧书 " + i, cover(i), "old" + i]);
      }
      await old.persist();
      old.close();

      await store.switchSpace("legacy");
      const shown = store.repo.listBooks().every((b) => b.cover === cover(Number(b.id.slice(3))));
      await store.saveEverythingNow();
      const open = indexedDB.open("qm-covers");
      const idb = await new Promise<IDBDatabase>((ok) => (open.onsuccess = () => ok(open.result)));
      const keys = await new Promise<IDBValidKey[]>((ok) => {
        const req = idb.transaction("covers").objectStore("covers").getAllKeys();
        req.onsuccess = () => ok(req.result);
      });
      idb.close();
      return { shown, keys: keys.map((k) => (k as string[]).join("|")).filter((k) => k.startsWith("main-db:legacy|")).sort() };
    });
    expect(moved).toEqual({ shown: true, keys: ["main-db:legacy|old1", "main-db:legacy|old2", "main-db:legacy|old3"] });

    await p.reload();
    const back = await p.evaluate(async () => {
      const { store, ready } = window.__storeProbe!;
      await ready;
      const cover = (i: number) => "data:image/png;base64," + btoa(String.fromCharCode(...Array.from({ length: 6000 }, (_, k) => (k * i) & 255)));
      const same = store.repo.listBooks().map((b) => b.cover === cover(Number(b.id.slice(3))));
      await store.switchSpace(null);
      return { space: store.currentSpace(), same };
    });
    expect(back).toEqual({ space: null, same: [true, true, true] });
  });

  it("the folding worker folds with the engine file the page loaded, and fetches no copy of its own", async () => {
    const p = served.session.page;
    await p.goto(served.server.url);
    await p.evaluate(() => window.__storeProbe!.ready);
    const wasm: string[] = [];
    const seen = (r: { url(): string }) => void (r.url().endsWith(".wasm") && wasm.push(r.url()));
    served.session.context.on("request", seen);
    try {
      const folded = await p.evaluate(async () => {
        const { store, startFoldWorker, DbImageStore } = window.__storeProbe!;
        for (let i = 0; i < 3; i++) {
          store.repo.addMark({ id: "fold" + i, bookId: "bk1", blockIdx: i, start: 0, end: 1, text: "折", color: "yellow", note: "", createdAt: 9 });
          await store.saveEverythingNow();
        }
        const key = "main-db:__local__";
        const before = (await new DbImageStore().readSpace(key)).records.length;
        const worker = startFoldWorker();
        const answer = await new Promise<{ ok: boolean; error?: string }>((ok) => {
          worker.onmessage = (e) => ok(e.data);
          worker.postMessage(key);
        });
        worker.terminate();
        return { before, answer, after: (await new DbImageStore().readSpace(key)).records.length };
      });
      expect(folded.before).toBeGreaterThan(0);
      expect(folded).toMatchObject({ answer: { ok: true }, after: 0 });
    } finally {
      served.session.context.off("request", seen);
    }
    expect(wasm).toEqual([]);
    await p.reload();
    const ids = await p.evaluate(async () => {
      const { store, ready } = window.__storeProbe!;
      await ready;
      return store.repo.listMarksAll().map((m) => m.id);
    });
    expect(ids).toEqual(expect.arrayContaining(["fold0", "fold1", "fold2"]));
  });
});
