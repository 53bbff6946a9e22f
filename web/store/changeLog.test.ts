import { describe, expect, it } from "vitest";
import { recordBytes, splitChanges, type Change } from "./changeLog";

const rows = (n: number, text: string) => Array.from({ length: n }, (_, i) => [i, text]);
const size = (changes: Change[]) => recordBytes({ seq: 0, prev: 0, changes }) - 16;
/** The statements with their value lists one by one, as they run. */
const runs = (changes: Change[]) => changes.flatMap((c) => (c.values ? c.values.map((v) => [c.sql, ...v]) : [[c.sql]]));

describe("splitChanges", () => {
  it.each([
    ["small changes stay one piece", [{ sql: "DELETE FROM t" }, { sql: "INSERT INTO t VALUES (?, ?)", values: rows(3, "x") }], 1000, 1],
    ["a statement's value lists are split between pieces", [{ sql: "INSERT INTO t VALUES (?, ?)", values: rows(400, "一二三四五六七八九十") }], 4096, 5],
    ["scripts and statements mixed keep their order", [{ sql: "DELETE FROM t" }, { sql: "INSERT INTO t VALUES (?, ?)", values: rows(100, "abc") }, { sql: "DELETE FROM u" }, { sql: "UPDATE t SET a = ?", values: rows(100, "defgh") }], 600, 7],
  ])("%s", (_, changes: Change[], limit, count) => {
    const { pieces, bytes } = splitChanges(changes, limit);
    expect(pieces).toHaveLength(count);
    expect(bytes).toBe(pieces.reduce((n, p) => n + size(p), 0));
    expect(runs(pieces.flat())).toEqual(runs(changes));
    for (const p of pieces) expect(size(p)).toBeLessThanOrEqual(limit);
  });

  it("gives one value list larger than the limit a piece of its own", () => {
    const big = "大".repeat(2000);
    const changes: Change[] = [{ sql: "INSERT INTO t VALUES (?, ?)", values: [[1, "a"], [2, big], [3, "b"]] }];
    const { pieces } = splitChanges(changes, 1000);
    expect(runs(pieces.flat())).toEqual(runs(changes));
    expect(pieces.map((p) => runs(p).map((r) => r[1]))).toEqual([[1], [2], [3]]);
  });
});
