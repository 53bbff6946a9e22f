// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { listMetrics, MAX_METRICS, METRICS_KEY, removeMetrics, saveMetrics, wholeCount, type PostMetrics } from "./metricsStore";
import { barHeights, bestHours, formatRate, metricsByDay, metricsByHour, metricsByPlatform, summarizeMetrics } from "./metricsStats";

beforeEach(() => localStorage.clear());

const at = (y: number, mo: number, d: number, h = 12, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();
const entry = (over: Partial<PostMetrics>): PostMetrics => ({
  id: "m_" + Math.random(), title: "t", platform: "xiaohongshu", publishedAt: at(2026, 12, 1), views: 0, likes: 0, saves: 0, comments: 0, createdAt: 1, ...over,
});

describe("metrics store", () => {
  it("gives a new entry its id, defaults and whole counts, newest first", () => {
    const a = saveMetrics({ title: "甲", views: 12.9, likes: -3, saves: Number.NaN, comments: "7" as unknown as number }, 1000);
    expect(a).toMatchObject({ title: "甲", platform: "xiaohongshu", publishedAt: 1000, views: 12, likes: 0, saves: 0, comments: 7, createdAt: 1000 });
    expect(a.id).toMatch(/^m_rs_[0-9a-z]{5}$/);
    expect(a.followers).toBeUndefined();
    const b = saveMetrics({ title: "乙" }, 2000);
    expect(listMetrics().map((m) => m.title)).toEqual(["乙", "甲"]);
    expect(b.id).not.toBe(a.id);
  });

  it("edits in place, keeping id, createdAt, a zero time and followers that are not given", () => {
    const a = saveMetrics({ title: "甲", followers: 4, publishedAt: 5000 }, 1000);
    saveMetrics({ title: "乙" }, 1500);
    const edited = saveMetrics({ id: a.id, title: "x".repeat(90), publishedAt: 0, views: 8 }, 3000);
    expect(edited).toMatchObject({ id: a.id, createdAt: 1000, publishedAt: 5000, views: 8, followers: 4 });
    expect(edited.title).toHaveLength(80);
    expect(listMetrics().map((m) => m.id)[1]).toBe(a.id);
    expect(saveMetrics({ id: a.id, followers: 2.5 }).followers).toBe(2);
  });

  it("keeps the first 500, drops malformed elements, reads garbage as empty, removes by id", () => {
    localStorage.setItem(METRICS_KEY, JSON.stringify([...Array.from({ length: MAX_METRICS }, (_, i) => entry({ id: "m" + i })), { id: 3, title: "x" }, "x", null]));
    expect(listMetrics()).toHaveLength(MAX_METRICS);
    saveMetrics({ title: "新" });
    const list = listMetrics();
    expect(list).toHaveLength(MAX_METRICS);
    expect(list[0].title).toBe("新");
    expect(list.at(-1)!.id).toBe("m498");
    removeMetrics("m0");
    expect(listMetrics().some((m) => m.id === "m0")).toBe(false);
    localStorage.setItem(METRICS_KEY, "{not json");
    expect(listMetrics()).toEqual([]);
  });

  it.each<[unknown, number]>([[3.9, 3], [-1, 0], ["15", 15], ["", 0], [null, 0], [Infinity, 0], ["1.5k", 0]])("wholeCount(%j) = %d", (v, n) => {
    expect(wholeCount(v)).toBe(n);
  });
});

describe("metrics figures", () => {
  it("sums, rates and averages a set; no views shows a dash", () => {
    const s = summarizeMetrics([entry({ views: 100, likes: 5, saves: 3, comments: 2, followers: 1 }), entry({ views: 51 })]);
    expect(s).toEqual({ count: 2, views: 151, likes: 5, saves: 3, comments: 2, followers: 1, rate: 10 / 151, avgViews: 76 });
    expect(formatRate(0.1)).toBe("10.0%");
    expect(formatRate(summarizeMetrics([entry({ views: 0, likes: 9 })]).rate)).toBe("—");
    expect(summarizeMetrics([]).avgViews).toBe(0);
  });

  it.each<[string, PostMetrics[], { views: number; rate: number } | null]>([
    ["two at 20:00 and one at 09:00", [entry({ publishedAt: at(2026, 12, 1, 20), views: 10 }), entry({ publishedAt: at(2026, 12, 2, 20, 30), views: 30 }), entry({ publishedAt: at(2026, 12, 1, 9), views: 999 })], { views: 20, rate: 20 }],
    ["one entry per hour", [entry({ publishedAt: at(2026, 12, 1, 8) }), entry({ publishedAt: at(2026, 12, 1, 9) })], null],
    [
      "ties go to the earlier hour; the rate may pick another hour",
      [
        entry({ publishedAt: at(2026, 12, 1, 7), views: 10, likes: 1 }), entry({ publishedAt: at(2026, 12, 1, 7), views: 10, likes: 1 }),
        entry({ publishedAt: at(2026, 12, 1, 21), views: 10, likes: 5 }), entry({ publishedAt: at(2026, 12, 1, 21), views: 10, likes: 5 }),
      ],
      { views: 7, rate: 21 },
    ],
  ])("best hours: %s", (_, entries, want) => {
    const best = bestHours(metricsByHour(entries));
    expect(best && { views: best.byViews.hour, rate: best.byRate.hour }).toEqual(want);
  });

  it("compares platforms in a fixed order, leaving out those without entries", () => {
    const rows = metricsByPlatform([entry({ platform: "other", views: 4 }), entry({ platform: "xiaohongshu", views: 2 }), entry({ platform: "other", views: 6 })]);
    expect(rows.map((r) => [r.platform, r.count, r.avgViews])).toEqual([["xiaohongshu", 1, 2], ["other", 2, 5]]);
  });

  it("lists the last 14 days ending today, oldest first", () => {
    const now = at(2026, 3, 2, 10);
    const days = metricsByDay([entry({ publishedAt: at(2026, 3, 2, 23, 59), views: 5 }), entry({ publishedAt: at(2026, 2, 17, 0, 0), views: 7 }), entry({ publishedAt: at(2026, 2, 16, 23), views: 9 })], 14, now);
    expect(days).toHaveLength(14);
    expect(days[0]).toEqual({ label: "02/17", views: 7, count: 1 });
    expect(days[13]).toEqual({ label: "03/02", views: 5, count: 1 });
    expect(days.reduce((n, d) => n + d.count, 0)).toBe(2);
  });

  it("scales bars to the highest value with a floor for bars that have entries", () => {
    expect(barHeights([{ value: 200, count: 2 }, { value: 1, count: 1 }, { value: 0, count: 0 }, { value: 0, count: 1 }])).toEqual([100, 4, 0, 4]);
  });
});
