import { describe, expect, it, vi } from "vitest";
import type { PlazaShare, ProgressRecord, ReviewCard } from "./records";
import { snapshotOf, type RowValues } from "./tableDiff";
import { planEdits, type TableEdit } from "./tableEdits";
import { newStore, newWorld, openImage } from "./testkit";

type Rec = { k: string; v: string };
const table = (spec: string) => snapshotOf(spec.split(" ").map((t) => [t[0], t.slice(1)]))!;
const row = (r: object): RowValues => [(r as Rec).k, (r as Rec).v];
const put = (at: "first" | "last" | "same", k: string, v: string, existed = at === "same"): TableEdit => ({ put: { k, v }, at, existed });
const keys = (rs: readonly RowValues[]) => rs.map((r) => String(r[0]) + String(r[1])).join(" ");

describe("planEdits", () => {
  it.each([
    // table, edits, deletes, updates, inserts, prepends, table afterwards
    ["a1 b1", [put("last", "c", "1")], "", "", "c1", "", "a1 b1 c1"],
    ["a1 b1", [put("same", "a", "2")], "", "a2", "", "", "a2 b1"],
    ["a1 b1 c1", [{ remove: "b" }], "b", "", "", "", "a1 c1"],
    ["a1 b1 c1", [put("last", "a", "2", true)], "a", "", "a2", "", "b1 c1 a2"],
    ["a1 b1", [put("first", "c", "1"), put("first", "d", "1")], "", "", "", "d1 c1", "d1 c1 a1 b1"],
    ["a1 b1", [put("first", "b", "2", true)], "b", "", "", "b2", "b2 a1"],
    ["a1 b1", [put("last", "c", "1"), put("same", "c", "2")], "", "", "c2", "", "a1 b1 c2"],
    ["a1 b1", [put("last", "c", "1"), put("last", "d", "1"), put("last", "c", "2", true)], "c", "", "d1 c2", "", "a1 b1 d1 c2"],
    ["a1 b1", [{ remove: "a" }, put("last", "a", "3")], "a", "", "a3", "", "b1 a3"],
    ["a1 b1", [put("same", "a", "2"), { remove: "a" }], "a", "", "", "", "b1"],
  ] as const)("%s, %j", (before, edits, deletes, updates, inserts, prepends, after) => {
    const prev = table(before);
    const planned = planEdits(prev, edits as readonly TableEdit[], row)!;
    const { plan } = planned;
    expect([plan.deletes.join(""), keys(plan.updates), keys(plan.inserts), keys(plan.prepends)]).toEqual([deletes, updates, inserts, prepends]);
    planned.apply();
    expect(keys(prev.list)).toBe(after);
    expect(prev.keys.join("")).toBe(after.split(" ").map((t) => t[0]).join(""));
    prev.keys.forEach((k, i) => expect(prev.rows.get(k)!.at).toBe(i));
  });

  it("gives up on edits that were not made on this table (the flush then compares it whole)", () => {
    expect(planEdits(table("a1"), [put("same", "z", "1")], row)).toBeNull();
    expect(planEdits(table("a1"), [put("last", "a", "2", false)], row)).toBeNull();
  });
});

describe("flushes of the repository's own writes", () => {
  it("write one new mark's row without comparing the table", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    const mark = (i: number) => ({ id: "m" + i, bookId: "b", blockIdx: i, start: 0, end: 1, text: "t", color: "yellow", note: "", createdAt: i });
    store.repo.saveMarks(Array.from({ length: 2000 }, (_, i) => mark(i)));
    await store.flushNow();
    // a comparison looks up every cached record's row: here only the new one's
    const rows = store.state.rowsOf.marks!;
    const lookups = vi.spyOn(rows, "get");
    const exec = vi.spyOn(store.state.db!, "execMany");
    store.repo.addMark(mark(5000));
    await store.flushNow();
    expect(lookups.mock.calls.length).toBe(1);
    expect(exec.mock.calls.filter((c) => [...c[1]].length > 0).map((c) => [c[0].split(" ")[0], [...c[1]].length])).toEqual([["INSERT", 1]]);
    expect((await openImage(world, null)).select("SELECT COUNT(*) AS n FROM marks")[0].n).toBe(2001);
  });

  it("keep progress, shares and cards equal to the cache, order included, mixed with whole lists", async () => {
    const world = newWorld();
    const store = newStore(world);
    await store.initRepository(null);
    const { repo } = store;
    let seed = 5;
    const rand = (n: number) => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) % n;
    const progress = (book: number, page: number): ProgressRecord => ({ bookId: "b" + book, page, ratio: 0, updatedAt: page });
    const share = (i: number, comment: string): PlazaShare =>
      ({ id: "s" + i, author: "a", avatarColor: "#000", bookTitle: "t", bookAuthor: "", kind: "quote", excerpt: "e", comment, color: "yellow", createdAt: i, likes: 0, liked: false, mine: true, seed: false, comments: [] });
    const card = (i: number, book: number, front: string): ReviewCard => ({
      id: "c" + i, bookId: "b" + book, kind: "qa", front, back: "", tags: [], origin: "ai", createdAt: 1, updatedAt: 1, dueAt: 0, intervalDays: 0, ease: 2.5, reps: 0, lapses: 0,
    });
    const tables = [
      ["progress", "book_id", "page", () => store.state.cache.progress.map((p) => `${p.bookId}:${p.page}`)],
      ["shares", "id", "comment", () => store.state.cache.shares.map((x) => `${x.id}:${x.comment}`)],
      ["review_cards", "id", "front", () => store.state.cache.cards.map((c) => `${c.id}:${c.front}`)],
    ] as const;
    const readBack = (name: string, key: string, col: string) => store.state.db!.select(`SELECT ${key} AS k, ${col} AS v FROM ${name} ORDER BY rowid`).map((r) => `${r.k}:${r.v}`);
    let next = 0;
    for (let step = 0; step < 250; step++) {
      const op = rand(11);
      const shares = store.state.cache.shares;
      const cards = store.state.cache.cards;
      if (op === 0) repo.setProgress(progress(rand(6), step));
      else if (op === 1) repo.addShare(share(rand(3) === 0 && shares.length > 0 ? Number(shares[rand(shares.length)].id.slice(1)) : next++, "c" + step));
      else if (op === 2 && shares.length > 0) repo.updateShare({ ...shares[rand(shares.length)], comment: "u" + step });
      else if (op === 3 && shares.length > 0) repo.removeShare(shares[rand(shares.length)].id);
      else if (op === 4) repo.upsertCard(card(rand(3) === 0 && cards.length > 0 ? Number(cards[rand(cards.length)].id.slice(1)) : next++, rand(3), "f" + step));
      else if (op === 5 && cards.length > 0) repo.removeCard(cards[rand(cards.length)].id);
      else if (op === 6) repo.pruneCards("b" + rand(3), cards.filter(() => rand(2) === 0).map((c) => c.id));
      else if (op === 7) repo.removeCardsByBook("b" + rand(3));
      else if (op === 8) repo.saveShares([...shares].reverse());
      else if (op === 9) repo.upsertCards([card(next++, 1, "many" + step), ...cards.slice(0, 2).map((c) => ({ ...c, front: "m" + step }))]);
      else repo.replaceProgress([...store.state.cache.progress].reverse());
      if (rand(3) === 0) {
        await store.flushNow();
        for (const [name, key, col, cached] of tables) expect(readBack(name, key, col), name).toEqual(cached());
      }
    }
    await store.saveEverythingNow();
    const image = await openImage(world, null);
    for (const [name, key, col, cached] of tables) {
      expect(image.select(`SELECT ${key} AS k, ${col} AS v FROM ${name} ORDER BY rowid`).map((r) => `${r.k}:${r.v}`)).toEqual(cached());
    }
  }, 20_000);
});
