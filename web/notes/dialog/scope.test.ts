process.env.TZ = "Asia/Shanghai";
import { describe, expect, it } from "vitest";
import { collectAnnotations } from "../annotations/collect";
import { fakeRepo, MARKS } from "../annotations/fixture";
import { buildExportScope, localMidnight } from "./scope";

const NOW = Date.UTC(2026, 2, 10, 4, 0);
const DAY = 86_400_000;

describe("buildExportScope", () => {
  it.each([
    [{ bookId: "b", range: "7d", from: "2026-03-01", to: "" }, { bookIds: ["b"] }],
    [{ range: "all", from: "2026-03-01", to: "2026-03-02" }, {}],
    [{ range: "7d", from: "", to: "" }, { since: NOW - 7 * DAY }],
    [{ range: "30d", from: "", to: "" }, { since: NOW - 30 * DAY }],
    [{ range: "custom", from: "2026-03-01", to: "2026-03-07" }, { since: Date.UTC(2026, 1, 28, 16), until: Date.UTC(2026, 2, 7, 16) - 1 }],
    [{ range: "custom", from: "", to: "2026-03-07" }, { until: Date.UTC(2026, 2, 7, 16) - 1 }],
    [{ range: "custom", from: "2026-02-30", to: "x" }, {}],
  ] as const)("%j → %j", (fields, want) => {
    expect(buildExportScope(fields, NOW)).toEqual(want);
  });

  it("reads a date field as local midnight", () => {
    expect(new Date(localMidnight("2026-03-01")!).toISOString()).toBe("2026-02-28T16:00:00.000Z");
  });

  it("a custom range keeps 7 March 23:59 and drops 8 March 00:00", () => {
    const late = Date.UTC(2026, 2, 7, 15, 59); // 23:59 local
    const next = Date.UTC(2026, 2, 7, 16, 0); // 00:00 local on the 8th
    const marks = [
      { ...MARKS[0], id: "in", createdAt: late },
      { ...MARKS[0], id: "out", createdAt: next },
    ];
    const scope = buildExportScope({ range: "custom", from: "2026-03-01", to: "2026-03-07" }, NOW);
    const e = collectAnnotations(fakeRepo(undefined, marks, []), scope, NOW);
    expect(e.books[0].marks.map((m) => m.id)).toEqual(["in"]);
    expect(e.scopeLabel).toBe("自定义时间范围");
    expect(collectAnnotations(fakeRepo(), buildExportScope({ range: "custom", from: "", to: "2026-03-07" }, NOW)).scopeLabel).toBe("全部书籍");
  });
});
