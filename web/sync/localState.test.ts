import { describe, expect, it } from "vitest";
import { createSyncKeyValueStore } from "./kvStore";
import { scopedSyncStore } from "./localState";
import { makeSyncRecord, SYNC_TYPES, type SyncConflict } from "./records";
import { defaultSyncSettings, readSyncSettings, writeSyncSettings } from "./settings";

class Storage {
  map = new Map<string, string>();
  failReads = false;
  failWrites = false;
  getItem(k: string) {
    if (this.failReads) throw new Error("denied");
    return this.map.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    if (this.failWrites) throw new Error("quota");
    this.map.set(k, v);
  }
}

const rec = (entity: string, t = 1, type: "highlight" | "bookmark" | "progress" = "highlight") =>
  makeSyncRecord(type, entity, "h_1_1", { t }, "dev_a", t);

describe("sync settings", () => {
  const all = [...SYNC_TYPES];
  it.each([
    ["missing", null, defaultSyncSettings()],
    ["not JSON", "{oops", defaultSyncSettings()],
    ["an array", "[1]", defaultSyncSettings()],
    ["types filtered", JSON.stringify({ types: ["book", "comment"] }), { ...defaultSyncSettings(), types: ["book"] }],
    ["types not a list", JSON.stringify({ types: "book" }), { ...defaultSyncSettings(), types: all }],
    ["enabled only when true", JSON.stringify({ enabled: "true" }), defaultSyncSettings()],
    [
      "fields of the wrong kind take their defaults",
      JSON.stringify({ enabled: true, serverUrl: 3, accountId: "a1", autoIntervalMin: "5", linkedAccountId: null }),
      { ...defaultSyncSettings(), enabled: true, accountId: "a1" },
    ],
    ["interval 0 kept", JSON.stringify({ autoIntervalMin: 0 }), { ...defaultSyncSettings(), autoIntervalMin: 0 }],
  ])("%s", (_name, stored, expected) => {
    const s = new Storage();
    if (stored !== null) s.map.set("qm.sync.settings", stored);
    expect(readSyncSettings(createSyncKeyValueStore(s))).toEqual(expected);
  });

  it("writes the whole record", () => {
    const s = new Storage();
    const kv = createSyncKeyValueStore(s);
    const settings = { ...defaultSyncSettings(), enabled: true, accountId: "a1", types: ["progress" as const] };
    writeSyncSettings(kv, settings);
    expect(readSyncSettings(createSyncKeyValueStore(s))).toEqual(settings);
  });
});

describe("queue", () => {
  it("keeps one change per record id, the latest, at the end", () => {
    const st = scopedSyncStore(createSyncKeyValueStore(new Storage()), "a1");
    st.enqueue(rec("m1", 1), SYNC_TYPES);
    st.enqueue(rec("m2", 2), SYNC_TYPES);
    st.enqueue(rec("m1", 3), SYNC_TYPES);
    expect(st.readQueue().map((r) => [r.id, r.updatedAt])).toEqual([["highlight:m2", 2], ["highlight:m1", 3]]);
  });

  it("ignores a type that is not synced", () => {
    const st = scopedSyncStore(createSyncKeyValueStore(new Storage()), "a1");
    st.enqueue(rec("k1", 1, "bookmark"), ["progress", "highlight"]);
    expect(st.readQueue()).toEqual([]);
  });

  it("dequeues by id and clears", () => {
    const st = scopedSyncStore(createSyncKeyValueStore(new Storage()), "a1");
    for (const id of ["a", "b", "c"]) st.enqueue(rec(id), SYNC_TYPES);
    st.dequeue(["highlight:a", "highlight:c", "highlight:zz"]);
    expect(st.readQueue().map((r) => r.id)).toEqual(["highlight:b"]);
    st.clearQueue();
    expect(st.readQueue()).toEqual([]);
  });

  it.each(["", "not json", "{}", "7"])("a stored %j reads as empty", (raw) => {
    const s = new Storage();
    s.map.set("qm.sync.queue@a1", raw);
    expect(scopedSyncStore(createSyncKeyValueStore(s), "a1").readQueue()).toEqual([]);
  });
});

describe("account scope", () => {
  it.each([
    ["", "qm.sync.queue@__local__"],
    ["   ", "qm.sync.queue@__local__"],
    [" acc 1 ", "qm.sync.queue@acc 1"],
  ])("account %j keeps its queue under %s", (account, key) => {
    const s = new Storage();
    scopedSyncStore(createSyncKeyValueStore(s), account).enqueue(rec("m1"), SYNC_TYPES);
    expect([...s.map.keys()]).toEqual([key]);
  });

  it("keeps every account's state apart, the settings shared", () => {
    const kv = createSyncKeyValueStore(new Storage());
    const a = scopedSyncStore(kv, "a");
    const b = scopedSyncStore(kv, "b");
    a.writeCursor("17");
    a.enqueue(rec("m1"), SYNC_TYPES);
    expect(b.readCursor()).toBe("");
    expect(b.readQueue()).toEqual([]);
    expect(scopedSyncStore(kv, "a").readCursor()).toBe("17");
  });
});

describe("conflicts", () => {
  const NOW = 1_000_000_000_000;
  const DAY = 86_400_000;
  const conflict = (recordId: string, detectedAt = NOW, resolved = false): SyncConflict => {
    const local = rec(recordId);
    return { id: `c_${recordId}_${detectedAt.toString(36)}`, recordId, type: "highlight", entityId: recordId, local, remote: local, detectedAt, resolved };
  };

  it("60 unresolved found at once: the last 50 stay", () => {
    const st = scopedSyncStore(createSyncKeyValueStore(new Storage()), "a1");
    const found = Array.from({ length: 60 }, (_, i) => conflict("r" + i));
    expect(st.addConflicts(found, NOW).map((c) => c.recordId)).toEqual(found.slice(10).map((c) => c.recordId));
    expect(st.countUnresolved()).toBe(50);
  });

  it("a resolved conflict 8 days old goes on the next addition; one 6 days old stays, after the unresolved", () => {
    const st = scopedSyncStore(createSyncKeyValueStore(new Storage()), "a1");
    st.addConflicts([conflict("old", NOW - 8 * DAY, true), conflict("recent", NOW - 6 * DAY, true), conflict("open1")], NOW);
    expect(st.addConflicts([conflict("open2")], NOW).map((c) => c.recordId)).toEqual(["open1", "open2", "recent"]);
  });

  it("a new conflict for a record replaces its unresolved one, not its resolved one; nothing found changes nothing", () => {
    const st = scopedSyncStore(createSyncKeyValueStore(new Storage()), "a1");
    st.addConflicts([conflict("x", NOW - 10), { ...conflict("x", NOW - 20), id: "done", resolved: true }], NOW);
    const after = st.addConflicts([conflict("x", NOW)], NOW);
    expect(after.map((c) => [c.detectedAt, c.resolved])).toEqual([[NOW, false], [NOW - 20, true]]);
    expect(st.addConflicts([], NOW)).toEqual(after);
  });

  it("resolves with a choice (or the previous one) and confirms", () => {
    const st = scopedSyncStore(createSyncKeyValueStore(new Storage()), "a1");
    const c = conflict("x");
    st.addConflicts([c], NOW);
    const chosen = rec("x", 42);
    st.markConflictResolved(c.id, "remote", chosen);
    expect(st.readConflicts()[0]).toMatchObject({ resolved: true, resolvedChoice: "remote", confirmed: false, chosen });
    st.markConflictResolved(c.id);
    expect(st.readConflicts()[0]).toMatchObject({ resolvedChoice: "remote", confirmed: false });
    st.confirmConflict(c.id);
    expect(st.readConflicts()[0].confirmed).toBe(true);
    expect(st.countUnresolved()).toBe(0);
    st.confirmConflict("nope");
    expect(st.readConflicts()).toHaveLength(1);
  });
});

describe("base and cursor", () => {
  it.each([
    ["entries of the wrong shape are dropped", { a: { updatedAt: 1, hash: "f" }, b: { updatedAt: "1", hash: "f" }, c: 5, d: { updatedAt: 2 } }, { a: { updatedAt: 1, hash: "f" } }],
    ["an array reads as empty", [{ updatedAt: 1, hash: "f" }], {}],
    ["a number reads as empty", 3, {}],
  ])("%s", (_name, stored, expected) => {
    const s = new Storage();
    s.map.set("qm.sync.base@a1", JSON.stringify(stored));
    expect(scopedSyncStore(createSyncKeyValueStore(s), "a1").readBase()).toEqual(expected);
  });

  it("round-trips the base and the cursor; no cursor reads as empty", () => {
    const kv = createSyncKeyValueStore(new Storage());
    const st = scopedSyncStore(kv, "a1");
    expect(st.readCursor()).toBe("");
    st.writeBase({ "highlight:m1": { updatedAt: 5, hash: "abc" } });
    st.writeCursor("950");
    const again = scopedSyncStore(kv, "a1");
    expect(again.readBase()).toEqual({ "highlight:m1": { updatedAt: 5, hash: "abc" } });
    expect(again.readCursor()).toBe("950");
  });
});

describe("key-value store", () => {
  it.each([
    ["page without local storage: memory", null, "new"],
    ["writes throw: the old stored value", Object.assign(new Storage(), { failWrites: true }), "old"],
    ["reads throw: null", Object.assign(new Storage(), { failReads: true }), null],
  ])("%s", (_name, storage, expected) => {
    storage?.map.set("k", "old");
    const kv = createSyncKeyValueStore(storage);
    expect(() => kv.set("k", "new")).not.toThrow();
    expect(kv.get("k")).toBe(expected);
  });

  it("a missing value written while writes fail reads as missing", () => {
    const kv = createSyncKeyValueStore(Object.assign(new Storage(), { failWrites: true }));
    kv.set("fresh", "v");
    expect(kv.get("fresh")).toBeNull();
    expect(scopedSyncStore(kv, "a").readQueue()).toEqual([]);
  });
});
