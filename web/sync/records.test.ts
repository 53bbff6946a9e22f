import { describe, expect, it } from "vitest";
import { bookSyncHash, canonicalJson, makeSyncRecord, syncRecordHash } from "./records";

describe("canonical JSON", () => {
  it.each([
    [{ b: 1, a: [2, { d: null, c: "x" }] }, '{"a":[2,{"c":"x","d":null}],"b":1}'],
    [{ a: undefined }, '{"a":null}'],
    [[undefined, 1], "[null,1]"],
    [undefined, "null"],
    ["满", '"满"'],
    [{ B: 1, a: 2, _: 3 }, '{"B":1,"_":3,"a":2}'], // code-unit order
  ])("%j → %s", (value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });
});

describe("record hash", () => {
  const rec = (payload: unknown, over: Partial<Parameters<typeof syncRecordHash>[0]> & { updatedAt?: number; deviceId?: string } = {}) => ({
    ...makeSyncRecord("highlight", "m1", "h_1_1", payload, "dev_a", 100),
    ...over,
  });
  const h = (payload: unknown, over = {}) => syncRecordHash(rec(payload, over));

  it.each([
    ["reordered keys", { a: 1, b: 2 }, { b: 2, a: 1 }, true],
    ["a key whose value is missing equals null", { a: undefined, b: 1 }, { a: null, b: 1 }, true],
    ["an absent key differs from null", { b: 1 }, { a: null, b: 1 }, false],
    ["a changed value", { a: 1 }, { a: 2 }, false],
  ])("%s", (_name, p1, p2, same) => {
    expect(h(p1) === h(p2)).toBe(same);
  });

  it("ignores id, time and device; counts deletion", () => {
    const base = h({ a: 1 });
    expect(h({ a: 1 }, { updatedAt: 999, deviceId: "dev_z", id: "x:y" })).toBe(base);
    expect(h({ a: 1 }, { deleted: true })).not.toBe(base);
  });

  it("known values (multiplier 16777601, FNV-1a offset basis, hex without leading zeros)", () => {
    expect(syncRecordHash({ payload: { b: "满", a: 1 }, deleted: false })).toBe("19a8c378");
    expect(syncRecordHash({ payload: undefined, deleted: true })).toBe("ff4731f1");
  });
});

describe("book fingerprint", () => {
  it("is FNV-1a over title|format|size with the size appended", () => {
    expect(bookSyncHash("红楼梦", "epub", 1024)).toBe("h_7166086a_1024");
  });
  it("matches one book under different ids and tells different sizes apart", () => {
    expect(bookSyncHash("A", "pdf", 5)).toBe(bookSyncHash("A", "pdf", 5));
    expect(bookSyncHash("A", "pdf", 5)).not.toBe(bookSyncHash("A", "pdf", 6));
  });
});

describe("makeSyncRecord", () => {
  it("builds the id from type and entity, and replaces a non-finite time by now", () => {
    const r = makeSyncRecord("progress", "b1", "h_x_1", { page: 3 }, "dev_a", Number.NaN);
    expect(r.id).toBe("progress:b1");
    expect(Number.isFinite(r.updatedAt)).toBe(true);
    expect(r.deleted).toBe(false);
  });
});
