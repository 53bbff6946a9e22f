import { describe, expect, it } from "vitest";
import type { Bookmark, Mark } from "./records";
import { bookmarksCodec } from "./rows";
import { planTableWrite, snapshotOf, type RowValues } from "./tableDiff";
import { newStore, newWorld, openImage } from "./testkit";

const rows = (spec: string): RowValues[] => spec.split(" ").filter(Boolean).map((t) => [t[0], t.slice(1)]);
const keys = (rs: readonly RowValues[]) => rs.map((r) => r[0]).join("");

describe("planTableWrite", () => {
  it.each([
    // before, after, deletes, updates, inserts
    ["a1 b1 c1", "a1 b1 c1 d1", "", "", "d"],
    ["a1 b1 c1", "a1 b2 c1", "", "b", ""],
    ["a1 b1 c1", "a1 c1", "b", "", ""],
    ["a1 b1 c1", "a1 c1 b2", "b", "", "b"],
    ["a1 b1 c1", "d1 a1 b1 c1", "", "", ""],
    ["a1 b1 c1", "c1 b1 a1", "ab", "", "ba"],
    ["a1 b1 c1", "a2 b1 c2 d1 e1", "", "ac", "de"],
    ["a1 b1 c1", "a1 b1 d1 c1", "c", "", "dc"],
  ])("%s → %s", (before, after, deletes, updates, inserts) => {
    const plan = planTableWrite(snapshotOf(rows(before)), rows(after));
    expect(plan.full).toBe(false);
    expect([plan.deletes.join(""), keys(plan.updates), keys(plan.inserts)]).toEqual([deletes, updates, inserts]);
  });

  it("writes whole without a snapshot, or when two rows share a key (so the write fails as a whole)", () => {
    expect(planTableWrite(null, rows("a1 b1")).full).toBe(true);
    expect(planTableWrite(snapshotOf(rows("a1")), rows("a1 b1 b2")).full).toBe(true);
  });
});

describe("incremental flushes", () => {
  it("puts new rows ahead of the kept ones before the first rowid, in order", async () => {
    const plan = planTableWrite(snapshotOf(rows("a1 b1 c1")), rows("d1 e1 a1 b2 c1 f1"));
    expect([keys(plan.prepends), keys(plan.updates), keys(plan.inserts), plan.deletes.join("")]).toEqual(["de", "b", "f", ""]);
  });

  it("leave the table and the saved image holding exactly the cached list, order included", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    let seed = 7;
    const rand = (n: number) => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) % n;
    const bm = (i: number, label: string): Bookmark => ({ id: "bm" + i, bookId: "b" + (i % 3), page: i, label, createdAt: i });
    let next = 0;
    const readBack = () => store.state.db!.select(`SELECT * FROM bookmarks ORDER BY rowid`).map((r) => bookmarksCodec.read(r));
    for (let step = 0; step < 80; step++) {
      const list = [...store.state.cache.bookmarks];
      const op = rand(6);
      if (op === 0 || list.length < 3) list.push(bm(next++, "new"));
      else if (op === 1) list.splice(rand(list.length), 1);
      else if (op === 2) list[rand(list.length)] = { ...list[rand(list.length)], label: "edited" + step };
      else if (op === 3) list.push(...list.splice(rand(list.length), 1)); // moved to the end
      else if (op === 4) list.unshift(bm(next++, "front"));
      else list.sort(() => rand(3) - 1);
      // one record list with unique ids: an edit above may have copied another id
      const unique = list.filter((b, i) => list.findIndex((x) => x.id === b.id) === i);
      store.repo.setBookmarks(unique);
      if (rand(3) === 0) {
        await store.flushNow();
        expect(readBack()).toEqual(store.state.cache.bookmarks.map((b) => bookmarksCodec.read(Object.fromEntries(bookmarksCodec.columns.map((c, i) => [c, bookmarksCodec.write(b)[i] as never])))));
      }
    }
    await store.saveEverythingNow();
    const image = await openImage(world, null);
    const stored = image.select(`SELECT id FROM bookmarks ORDER BY rowid`).map((r) => r.id);
    expect(stored).toEqual(store.state.cache.bookmarks.map((b) => b.id));
  }, 20_000);

  it("keep the table equal to the cache through the repository's own writes and lists changed in place", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    let seed = 11;
    const rand = (n: number) => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) % n;
    const mark = (i: number): Mark => ({ id: "m" + i, bookId: "b", blockIdx: i, start: 0, end: 1, text: "t" + i, color: "yellow", note: "", createdAt: i });
    const { repo } = store;
    let next = 0;
    const readBack = () => store.state.db!.select(`SELECT id, note FROM marks ORDER BY rowid`).map((r) => `${r.id}:${r.note}`);
    const cached = () => store.state.cache.marks.map((m) => `${m.id}:${m.note}`);
    for (let step = 0; step < 120; step++) {
      const marks = repo.listMarksAll();
      const op = rand(6);
      if (op <= 1 || marks.length < 3) repo.addMark(mark(next++));
      else if (op === 2) repo.updateMark(marks[rand(marks.length)].id, { note: "edited " + step });
      else if (op === 3) repo.removeMark(marks[rand(marks.length)].id);
      else if (op === 4) repo.addMark({ ...marks[rand(marks.length)], note: "again " + step, syncVersion: undefined });
      else {
        // a caller that changes a cached record in place and hands the list back
        const list = [...store.state.cache.marks];
        list[rand(list.length)].note = "in place " + step;
        repo.saveMarks(list);
      }
      if (rand(3) === 0) {
        await store.flushNow();
        expect(readBack()).toEqual(cached());
      }
    }
    await store.saveEverythingNow();
    const image = await openImage(world, null);
    expect(image.select(`SELECT id, note FROM marks ORDER BY rowid`).map((r) => `${r.id}:${r.note}`)).toEqual(cached());
  }, 20_000);
});
