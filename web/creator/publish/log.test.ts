// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import {
  PUBLISH_LOG_KEY,
  deletePublishEntry,
  loadPublishLog,
  markPublishPlanned,
  markPublishPosted,
  overdueEntries,
  schedulePost,
  updatePublishMetrics,
  upsertPublishEntry,
} from "./log";

const NOW = new Date(2026, 11, 15, 10, 0).getTime();
const day = (d: number) => new Date(2026, 11, d).getTime();

beforeEach(() => localStorage.clear());

describe("publish log", () => {
  it("schedules on today's midnight by default, and every call adds an entry", () => {
    const a = schedulePost({ platform: "wechat", title: "一" }, NOW);
    const b = schedulePost({ platform: "wechat", title: "一", date: day(20), hasImages: true, bookId: "b1" }, NOW + 1);
    expect(a).toMatchObject({ scheduledAt: day(15), status: "planned", postedAt: 0, bookTitle: "", topicType: "", hasImages: false, url: "" });
    expect(a.metrics).toEqual({ views: 0, likes: 0, collects: 0, comments: 0, follows: 0 });
    expect(a.id).toMatch(/^p_[0-9a-z]+_[0-9a-z]{5}$/);
    expect(b).toMatchObject({ scheduledAt: day(20), hasImages: true, bookId: "b1" });
    expect(loadPublishLog(NOW).map((e) => e.id)).toEqual([b.id, a.id]);
  });

  it("drops the oldest addition at the 501st", () => {
    const first = schedulePost({ platform: "xiaohongshu", title: "0" }, NOW);
    for (let i = 1; i <= 500; i++) schedulePost({ platform: "xiaohongshu", title: String(i) }, NOW + i);
    const log = loadPublishLog(NOW);
    expect(log).toHaveLength(500);
    expect(log[0].title).toBe("500");
    expect(log.some((e) => e.id === first.id)).toBe(false);
  });

  it("keeps the first posting time when marked twice; back to planned and posted again sets a new one", () => {
    const e = schedulePost({ platform: "xiaohongshu", title: "x" }, NOW);
    markPublishPosted(e.id, NOW + 10);
    markPublishPosted(e.id, NOW + 20);
    expect(loadPublishLog(NOW)[0]).toMatchObject({ status: "posted", postedAt: NOW + 10, updatedAt: NOW + 20 });
    markPublishPlanned(e.id, NOW + 30);
    expect(loadPublishLog(NOW)[0]).toMatchObject({ status: "planned", postedAt: 0 });
    markPublishPosted(e.id, NOW + 40);
    expect(loadPublishLog(NOW)[0].postedAt).toBe(NOW + 40);
  });

  it.each<[string, unknown, number]>([
    ["a whole number", 12, 12],
    ["a fraction, rounded", 2.6, 3],
    ["a numeric text", "15", 15],
    ["a negative number", -4, 0],
    ["a word", "很多", 0],
    ["an empty text", "", 0],
    ["infinity", Infinity, 0],
  ])("stores %s of metric input as %d", (_name, input, want) => {
    const e = schedulePost({ platform: "xiaohongshu", title: "x" }, NOW);
    updatePublishMetrics(e.id, { likes: input, watched: input }, NOW);
    const m = loadPublishLog(NOW)[0].metrics;
    expect([m.likes, m.watched]).toEqual([want, want]);
    expect(m.avgSeconds).toBeUndefined();
  });

  it("merges patch metrics over the old ones and keeps id and creation time", () => {
    const e = schedulePost({ platform: "xiaohongshu", title: "x" }, NOW);
    updatePublishMetrics(e.id, { views: 100 }, NOW);
    const next = upsertPublishEntry({ id: e.id, createdAt: 1, title: "新", metrics: { likes: 5 } }, NOW + 5);
    expect(next).toMatchObject({ id: e.id, createdAt: NOW, updatedAt: NOW + 5, title: "新" });
    expect(next.metrics).toEqual({ views: 100, likes: 5, collects: 0, comments: 0, follows: 0 });
    deletePublishEntry(e.id, NOW);
    expect(loadPublishLog(NOW)).toEqual([]);
  });

  it("repairs what it reads and drops what it cannot", () => {
    localStorage.setItem(
      PUBLISH_LOG_KEY,
      JSON.stringify([
        { id: "p_1", status: "done", scheduledAt: "x", metrics: { views: "7", likes: -1 }, hasImages: "yes", bookId: 3 },
        { title: "no id" },
        null,
      ]),
    );
    const [e, ...rest] = loadPublishLog(NOW);
    expect(rest).toEqual([]);
    expect(e).toEqual({
      id: "p_1",
      platform: "xiaohongshu",
      bookTitle: "",
      topicType: "",
      title: "",
      scheduledAt: 0,
      status: "planned",
      postedAt: 0,
      metrics: { views: 7, likes: 0, collects: 0, comments: 0, follows: 0 },
      url: "",
      hasImages: false,
      createdAt: NOW,
      updatedAt: NOW,
    });
    localStorage.setItem(PUBLISH_LOG_KEY, "[oops");
    expect(loadPublishLog(NOW)).toEqual([]);
  });

  it("counts planned entries scheduled before today as overdue", () => {
    schedulePost({ platform: "xiaohongshu", title: "yesterday" }, day(14) + 5);
    schedulePost({ platform: "xiaohongshu", title: "today" }, NOW);
    const posted = schedulePost({ platform: "xiaohongshu", title: "posted" }, day(10));
    markPublishPosted(posted.id, NOW);
    expect(overdueEntries(loadPublishLog(NOW), NOW).map((e) => e.title)).toEqual(["yesterday"]);
  });
});
