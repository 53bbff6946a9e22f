import { describe, expect, it } from "vitest";
import { lastWriterWins, mergeSyncRecords, resolvedRecord } from "./merge";
import { baseEntryOf, makeSyncRecord, type SyncBase, type SyncRecord, type SyncType } from "./records";

const NOW = 5_000;
const rec = (type: SyncType, entity: string, payload: unknown, updatedAt: number, deviceId = "dev_a", deleted = false): SyncRecord =>
  makeSyncRecord(type, entity, "h_1_1", payload, deviceId, updatedAt, deleted);
const hl = (text: string, t: number, dev = "dev_a") => rec("highlight", "m1", { text }, t, dev);
const pg = (page: number, t: number, dev = "dev_a") => rec("progress", "b1", { page }, t, dev);
const baseOf = (r: SyncRecord): SyncBase => ({ [r.id]: baseEntryOf(r) });

describe("last writer wins", () => {
  it.each([
    ["no local record: remote", undefined, pg(1, 10, "dev_b"), "remote", false],
    ["later local", pg(1, 20), pg(2, 10, "dev_b"), "local", false],
    ["later remote", pg(1, 10), pg(2, 20, "dev_b"), "remote", false],
    ["equal time, equal content: local", pg(1, 10), pg(1, 10, "dev_b"), "local", false],
    ["equal time, different content: greater device id (remote)", pg(1, 10, "dev_a"), pg(2, 10, "dev_b"), "remote", true],
    ["equal time, different content: greater device id (local)", pg(1, 10, "dev_c"), pg(2, 10, "dev_b"), "local", true],
    ["equal time, same device: local", pg(1, 10, "dev_a"), pg(2, 10, "dev_a"), "local", true],
    ["equal time, only deletion differs", pg(1, 10, "dev_a"), { ...pg(1, 10, "dev_b"), deleted: true }, "remote", true],
  ])("%s", (_name, local, remote, side, conflict) => {
    const d = lastWriterWins(local, remote);
    expect(d.winner).toBe(side === "local" ? local : remote);
    expect(d.conflict).toBe(conflict);
  });
});

interface Case {
  name: string;
  local: SyncRecord[];
  remote: SyncRecord[];
  base?: SyncBase;
  pinned?: string[];
  authoritative?: SyncRecord[];
  merged: SyncRecord[];
  push: SyncRecord[];
  apply: SyncRecord[];
  conflicts: number;
  /** the base entry of each id afterwards (undefined: none) */
  baseAfter: Record<string, SyncRecord | undefined>;
}

const L1 = hl("local edit", 300);
const R1 = hl("remote edit", 200, "dev_b");
const AGREED = hl("agreed", 100);
const A1 = hl("chosen", 400);

const cases: Case[] = [
  { name: "authoritative: pushed, base from it, both sides ignored", local: [L1], remote: [R1], base: baseOf(AGREED), pinned: [L1.id], authoritative: [A1], merged: [A1], push: [A1], apply: [], conflicts: 0, baseAfter: { [A1.id]: A1 } },
  { name: "pinned: local kept, nothing moves, base untouched", local: [L1], remote: [R1], base: baseOf(AGREED), pinned: [L1.id], merged: [L1], push: [], apply: [], conflicts: 0, baseAfter: { [L1.id]: AGREED } },
  { name: "pinned without local record: nothing", local: [], remote: [R1], pinned: [R1.id], merged: [], push: [], apply: [], conflicts: 0, baseAfter: { [R1.id]: undefined } },
  { name: "remote only (tracked): applied, base from it", local: [], remote: [R1], merged: [R1], push: [], apply: [R1], conflicts: 0, baseAfter: { [R1.id]: R1 } },
  { name: "remote only (progress): applied, no base", local: [], remote: [pg(1, 1, "dev_b")], merged: [pg(1, 1, "dev_b")], push: [], apply: [pg(1, 1, "dev_b")], conflicts: 0, baseAfter: { "progress:b1": undefined } },
  { name: "local only (tracked): pushed, base from it", local: [L1], remote: [], merged: [L1], push: [L1], apply: [], conflicts: 0, baseAfter: { [L1.id]: L1 } },
  { name: "same content, remote newer: base from remote", local: [hl("x", 100)], remote: [hl("x", 200, "dev_b")], merged: [hl("x", 200, "dev_b")], push: [], apply: [], conflicts: 0, baseAfter: { [L1.id]: hl("x", 200, "dev_b") } },
  { name: "same content, remote older: base from local", local: [hl("x", 300)], remote: [hl("x", 200, "dev_b")], merged: [hl("x", 200, "dev_b")], push: [], apply: [], conflicts: 0, baseAfter: { [L1.id]: hl("x", 300) } },
  { name: "both edited since the base: conflict, local kept, nothing moves", local: [L1], remote: [R1], base: baseOf(AGREED), merged: [L1], push: [], apply: [], conflicts: 1, baseAfter: { [L1.id]: AGREED } },
  { name: "only remote edited (earlier time): applied", local: [hl("agreed", 300)], remote: [R1], base: baseOf(AGREED), merged: [R1], push: [], apply: [R1], conflicts: 0, baseAfter: { [L1.id]: R1 } },
  { name: "only local edited (earlier time): pushed", local: [hl("mine", 50)], remote: [hl("agreed", 300, "dev_b")], base: baseOf(AGREED), merged: [hl("mine", 50)], push: [hl("mine", 50)], apply: [], conflicts: 0, baseAfter: { [L1.id]: hl("mine", 50) } },
  { name: "progress newer locally: pushed, base untouched", local: [pg(12, 300)], remote: [pg(10, 200, "dev_b")], merged: [pg(12, 300)], push: [pg(12, 300)], apply: [], conflicts: 0, baseAfter: { "progress:b1": undefined } },
  { name: "progress newer remotely: applied", local: [pg(12, 100)], remote: [pg(10, 200, "dev_b")], merged: [pg(10, 200, "dev_b")], push: [], apply: [pg(10, 200, "dev_b")], conflicts: 0, baseAfter: {} },
  { name: "tracked without base, equal time, greater remote device: applied and a conflict", local: [hl("a", 100, "dev_a")], remote: [hl("b", 100, "dev_b")], merged: [hl("b", 100, "dev_b")], push: [], apply: [hl("b", 100, "dev_b")], conflicts: 1, baseAfter: { [L1.id]: hl("b", 100, "dev_b") } },
  { name: "remote deletion newer: applied", local: [hl("a", 100)], remote: [{ ...hl("a", 200, "dev_b"), payload: null, deleted: true }], merged: [{ ...hl("a", 200, "dev_b"), payload: null, deleted: true }], push: [], apply: [{ ...hl("a", 200, "dev_b"), payload: null, deleted: true }], conflicts: 0, baseAfter: { [L1.id]: { ...hl("a", 200, "dev_b"), payload: null, deleted: true } } },
  { name: "empty inputs: empty results", local: [], remote: [], base: baseOf(AGREED), merged: [], push: [], apply: [], conflicts: 0, baseAfter: { [L1.id]: AGREED } },
];

describe("merge", () => {
  it.each(cases)("$name", (c) => {
    const out = mergeSyncRecords(c.local, c.remote, NOW, {
      base: c.base,
      pinned: new Set(c.pinned ?? []),
      authoritative: new Map((c.authoritative ?? []).map((r) => [r.id, r])),
    });
    expect(out.merged).toEqual(c.merged);
    expect(out.toPush).toEqual(c.push);
    expect(out.toApply).toEqual(c.apply);
    expect(out.conflicts).toHaveLength(c.conflicts);
    for (const [id, r] of Object.entries(c.baseAfter)) expect(out.base[id]).toEqual(r ? baseEntryOf(r) : undefined);
  });

  it("records a conflict with both sides, the detection time and an id made from them", () => {
    const out = mergeSyncRecords([L1], [R1], NOW, { base: baseOf(AGREED) });
    expect(out.conflicts[0]).toEqual({
      id: "c_highlight:m1_" + NOW.toString(36), recordId: L1.id, type: "highlight", entityId: "m1",
      local: L1, remote: R1, detectedAt: NOW, resolved: false,
    });
  });

  it("returns a new base map and leaves the given one alone", () => {
    const base = baseOf(AGREED);
    const out = mergeSyncRecords([], [], NOW, { base });
    expect(out.base).toEqual(base);
    expect(out.base).not.toBe(base);
    mergeSyncRecords([hl("new", 900)], [], NOW, { base });
    expect(base).toEqual(baseOf(AGREED));
  });

  it("handles several ids at once, each by its own rule", () => {
    const out = mergeSyncRecords([pg(3, 100), L1], [R1, rec("bookmark", "k1", { p: 1 }, 50, "dev_b")], NOW, { base: baseOf(AGREED) });
    expect(out.toPush.map((r) => r.id)).toEqual(["progress:b1"]);
    expect(out.toApply.map((r) => r.id)).toEqual(["bookmark:k1"]);
    expect(out.conflicts.map((c) => c.recordId)).toEqual(["highlight:m1"]);
  });
});

describe("resolving a conflict", () => {
  const conflict = mergeSyncRecords([{ ...L1, deleted: true, payload: null }], [R1], NOW, { base: baseOf(AGREED) }).conflicts[0];
  it.each([
    ["local", { ...L1, deleted: true, payload: null }],
    ["remote", R1],
  ] as const)("%s: the chosen record stamped now, deletion kept", (choice, chosen) => {
    expect(resolvedRecord(conflict, choice, 9_999)).toEqual({ ...chosen, updatedAt: 9_999 });
  });
});
