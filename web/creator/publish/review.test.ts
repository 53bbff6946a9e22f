import { describe, expect, it } from "vitest";
import type { PublishEntry, PublishMetrics } from "./log";
import { analyzePost, compactNumber, engagementRate, monthGrid, publishStats, rankBy } from "./review";

const NOW = new Date(2026, 11, 15, 10, 0).getTime();
const metrics = (m: Partial<PublishMetrics>): PublishMetrics => ({ views: 0, likes: 0, collects: 0, comments: 0, follows: 0, ...m });
let n = 0;
const entry = (e: Partial<PublishEntry>): PublishEntry => ({
  id: `p_${n++}`,
  platform: "xiaohongshu",
  bookTitle: "",
  topicType: "",
  title: "t",
  scheduledAt: 0,
  status: "planned",
  postedAt: 0,
  metrics: metrics({}),
  url: "",
  hasImages: false,
  createdAt: 0,
  updatedAt: 0,
  ...e,
});

describe("month grid", () => {
  it.each<[string, number, number, number]>([
    ["a month starting on a Monday starts on the 1st", 2026, 5, 1],
    ["a month starting on a Sunday starts six days earlier", 2026, 10, 26],
    ["a month starting on a Tuesday starts the day before", 2026, 11, 30],
  ])("%s", (_name, y, m, firstDay) => {
    const cells = monthGrid(y, m, [], NOW);
    expect(cells).toHaveLength(42);
    expect(cells[0].day).toBe(firstDay);
    expect(new Date(cells[0].ts).getDay()).toBe(1);
    expect(cells.filter((c) => c.inMonth).length).toBe(new Date(y, m + 1, 0).getDate());
  });

  it("places a planned entry at 16:00 in its day, a posted one on its posting day, none without a time", () => {
    const planned = entry({ title: "p", scheduledAt: new Date(2026, 11, 3, 16).getTime() });
    const posted = entry({ title: "q", status: "posted", scheduledAt: new Date(2026, 11, 3).getTime(), postedAt: new Date(2026, 11, 5, 9).getTime() });
    const loose = entry({ title: "r" });
    const cells = monthGrid(2026, 11, [planned, posted, loose], NOW);
    const titles = (d: number) => cells.find((c) => c.inMonth && c.day === d)!.records.map((e) => e.title);
    expect([titles(3), titles(5)]).toEqual([["p"], ["q"]]);
    expect(cells.flatMap((c) => c.records)).toHaveLength(2);
    expect(cells.filter((c) => c.today).map((c) => c.day)).toEqual([15]);
  });
});

describe("analyzePost", () => {
  it.each<[string, Partial<PublishMetrics>, string, string]>([
    ["nothing entered", {}, "empty", "还没回填数据，先填曝光和观看"],
    ["only exposure", { views: 500, likes: 4 }, "empty", "只填了曝光：补上「观看」才算法点击率（老记录也建议补一下）"],
    ["a low click rate", { views: 1000, watched: 50, avgSeconds: 40, likes: 10, collects: 5, comments: 2 }, "ctr", "点击率 5.0%（<8%）：先换封面和标题，正文别动"],
    ["short reading", { views: 1000, watched: 100, avgSeconds: 20 }, "read", "人均只看 20s：把开头 3 行改成具体场景，结论往后放"],
    ["few saves", { views: 1000, watched: 100, avgSeconds: 40, likes: 1, collects: 1 }, "collect", "看完不收藏（1.0%）：补一个能带走的清单或对照表"],
    ["little interaction", { views: 1000, watched: 100, avgSeconds: 40, collects: 2 }, "interact", "不互动（2.0%）：结尾换成二选一提问"],
    ["all fine", { views: 1000, watched: 100, avgSeconds: 40, likes: 3, collects: 3 }, "ok", "三项都达标，按这个结构继续复制"],
  ])("%s", (_name, m, focus, next) => {
    const review = analyzePost(metrics(m));
    expect([review.focus, review.next]).toEqual([focus, next]);
  });

  it("gives the click rate and the rates per view", () => {
    expect(analyzePost(metrics({ views: 1000, watched: 100, avgSeconds: 40, likes: 1, collects: 1 }))).toMatchObject({ ctr: 0.1, collectRate: 0.01, interactRate: 0.02, avgSeconds: 40 });
    expect(analyzePost(metrics({ views: 10 })).ctr).toBeNull();
  });

  it.each<[Partial<PublishMetrics>, number]>([
    [{ views: 100, likes: 5, collects: 3, comments: 2 }, 0.1],
    [{ views: 100, watched: 20, likes: 5, collects: 3, comments: 2 }, 0.5],
    [{ views: 0, likes: 5 }, 0],
  ])("engagement rate of %o is %d", (m, want) => expect(engagementRate(metrics(m))).toBe(want));
});

describe("ranking and statistics", () => {
  const posted = (platform: string, topicType: string, likes: number, views = 100) => entry({ status: "posted", platform, topicType, postedAt: NOW, metrics: metrics({ views, likes }) });
  const log = [
    posted("wechat", "", 4),
    posted("xiaohongshu", "金句共鸣", 10),
    posted("xiaohongshu", "", 6),
    posted("zhihu", "方法清单", 10),
    entry({ platform: "douyin", topicType: "金句共鸣", scheduledAt: new Date(2026, 11, 1).getTime() }),
  ];

  it("ranks posted entries by interactions per post, ties in order of first appearance, empty under 未标注", () => {
    expect(rankBy("topicType", log).map((r) => [r.label, r.posts, r.avgInteractions])).toEqual([
      ["金句共鸣", 1, 10],
      ["方法清单", 1, 10],
      ["未标注", 2, 5],
    ]);
    expect(rankBy("platform", log).map((r) => r.key)).toEqual(["zhihu", "xiaohongshu", "wechat"]);
  });

  it("sums posted entries and names the best platform and topic type", () => {
    const stats = publishStats(log, NOW);
    expect(stats).toMatchObject({ planned: 1, posted: 4, overdue: 1, views: 400, likes: 30 });
    expect([stats.bestPlatform?.key, stats.bestTopicType?.key]).toEqual(["zhihu", "金句共鸣"]);
    expect(publishStats([], NOW).bestPlatform).toBeNull();
  });

  it.each<[number, string]>([
    [12_000, "1.2w"],
    [10_000, "1w"],
    [1_500, "1.5k"],
    [1_000, "1k"],
    [999, "999"],
  ])("compacts %d as %s", (value, want) => expect(compactNumber(value)).toBe(want));
});
