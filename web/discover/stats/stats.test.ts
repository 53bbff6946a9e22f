import { describe, expect, it } from "vitest";
import type { BookMeta, Mark, ProgressRecord, ReadingSession } from "../../store";
import { completionList, computeUsageOverview, countedMarks, dailyMinutes, dayKey, heatLevel, keywordFontPx, keywordsOf, noteStats, recentBooks } from "./stats";

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m - 1, d, h, min).getTime();
const session = (startedAt: number, minutes: number, bookId = "b1"): ReadingSession => ({ bookId, startedAt, durationSec: minutes * 60 });
const book = (id: string, title: string, lastReadAt: number | null = null): BookMeta => ({
  id, title, author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt, sourceRef: id,
});
const mark = (over: Partial<Mark>): Mark => ({ id: "m", bookId: "b1", blockIdx: 0, start: 0, end: 1, text: "", color: "yellow", note: "", createdAt: 1, ...over });
const progress = (bookId: string, ratio: number): ProgressRecord => ({ bookId, page: 0, ratio, updatedAt: 1 });

describe("daily minutes and heat", () => {
  const now = at(2026, 3, 1, 9); // the window runs across the end of February

  it("gives 30 local days ending today, oldest first, and counts a session on the day it began", () => {
    const days = dailyMinutes([session(at(2026, 2, 28, 23, 50), 20), session(at(2026, 3, 1, 8), 44.9), session(at(2026, 1, 30, 12), 60)], 30, now);
    expect(days).toHaveLength(30);
    expect(days[0].date).toBe("2026-01-31");
    expect(days[29]).toEqual({ date: "2026-03-01", minutes: 44.9 });
    expect(days[28]).toEqual({ date: "2026-02-28", minutes: 20 });
    expect(days.reduce((s, d) => s + d.minutes, 0)).toBeCloseTo(64.9);
  });

  it("rounds each day's total to one decimal", () => {
    expect(dailyMinutes([session(at(2026, 3, 1, 1), 10 / 60), session(at(2026, 3, 1, 2), 0.05)], 1, now)).toEqual([{ date: "2026-03-01", minutes: 0.2 }]);
  });

  it("makes one entry per calendar day across a daylight-saving change", () => {
    const keys = dailyMinutes([], 30, at(2026, 4, 5)).map((d) => d.date);
    expect(new Set(keys).size).toBe(30);
    expect(keys[0]).toBe("2026-03-07");
    expect(keys[29]).toBe("2026-04-05");
  });

  it.each([
    [0, 0],
    [0.1, 1],
    [14.9, 1],
    [15, 2],
    [44.9, 2],
    [45, 3],
    [300, 3],
  ])("%s minutes is heat level %s", (minutes, level) => {
    expect(heatLevel(minutes)).toBe(level);
  });
});

describe("streaks and the usage overview", () => {
  const now = at(2026, 3, 1, 20);
  const yesterday = at(2026, 2, 28, 23, 50);
  const dayBefore = at(2026, 2, 27, 7);

  it.each([
    ["no sessions", [], 0],
    ["yesterday and the day before, not yet today", [yesterday, dayBefore], 2],
    ["and today too", [yesterday, dayBefore, at(2026, 3, 1, 0, 5)], 3],
    ["only today", [at(2026, 3, 1, 8)], 1],
    ["a gap the day before yesterday", [yesterday, at(2026, 2, 26)], 1],
    ["only two days ago", [dayBefore], 0],
  ])("%s: streak %s", (_n, starts, streak) => {
    expect(computeUsageOverview([], [], starts.map((t) => session(t, 10)), [], now).streak).toBe(streak);
  });

  it("counts active days, hours over all sessions, finished books and marks", () => {
    const sessions = [session(at(2026, 3, 1, 8), 30), session(at(2026, 3, 1, 9), 30), session(at(2026, 2, 20), 45), session(at(2025, 12, 1), 75)];
    const books = [book("a", "甲"), book("b", "乙"), book("c", "丙")];
    const u = computeUsageOverview(books, [mark({}), mark({ id: "m2" })], sessions, [progress("a", 0.995), progress("b", 0.98), progress("gone", 1)], now);
    expect(u).toEqual({
      activeDays: 3,
      activeDays7: 1,
      activeDays30: 2,
      totalHours: 3,
      avgMinutesPerActiveDay: 60,
      streak: 1,
      totalBooks: 3,
      finishedBooks: 1,
      totalMarks: 2,
    });
    expect(computeUsageOverview([], [], [], [], now)).toMatchObject({ avgMinutesPerActiveDay: 0, totalHours: 0, streak: 0 });
  });
});

describe("note keywords", () => {
  it.each([
    ["读书笔记", ["读书", "笔记"]],
    ["the theory of it", ["theory"]],
    ["我们自由意志", ["自由", "意志"]],
    ["我们的自由", ["的自", "由"]],
    ["一个人", ["人"]],
    ["Don't re-read it, OK?", ["don't", "re-read"]],
    ["3D 打印x", ["打印"]],
  ])("%j gives %j", (text, words) => {
    expect(keywordsOf(text)).toEqual(words);
  });

  it("counts marks, notes and colours in order, words from the note or else the text, top 20 with ties in counting order", () => {
    const marks = [
      mark({ color: "blue", text: "自由意志", note: "  " }),
      mark({ color: "yellow", text: "ignored", note: "意志 freedom" }),
      mark({ color: "blue", text: "freedom 自由" }),
      ...Array.from({ length: 25 }, (_, i) => mark({ color: "red", text: "w" + String(i).padStart(3, "0") })),
    ];
    const s = noteStats(marks);
    expect(s.total).toBe(28);
    expect(s.withNote).toBe(1);
    expect(s.byColor).toEqual([["blue", 2], ["yellow", 1], ["red", 25]]);
    expect(s.topKeywords.slice(0, 4)).toEqual([
      { word: "自由", freq: 2 },
      { word: "意志", freq: 2 },
      { word: "freedom", freq: 2 },
      { word: "w000", freq: 1 },
    ]);
    expect(s.topKeywords).toHaveLength(20);
    expect(s.topKeywords[19].word).toBe("w016");
  });

  it("caps the word cloud's font at 24 pixels", () => {
    expect([1, 6, 7].map(keywordFontPx)).toEqual([14, 24, 24]);
  });
});

describe("books", () => {
  it("lists completion clamped, least read first, then by title", () => {
    const books = [book("a", "红楼梦"), book("d", "边城"), book("b", "阿Q正传"), book("c", "围城")];
    const list = completionList(books, [progress("a", 1.4), progress("c", 0.5), progress("d", -1)]);
    expect(list.map((c) => [c.title, c.ratio])).toEqual([["阿Q正传", 0], ["边城", 0], ["围城", 0.5], ["红楼梦", 1]]);
  });

  it("keeps recent books with a reading time, newest first, at most 12", () => {
    const books = Array.from({ length: 14 }, (_, i) => book("b" + i, "t" + i, i === 0 ? null : i * 10));
    const recent = recentBooks(books);
    expect(recent).toHaveLength(12);
    expect(recent[0].id).toBe("b13");
    expect(recent.some((b) => b.id === "b0")).toBe(false);
  });

  it("counts marks of library books and marks without a book", () => {
    const marks = [mark({ id: "1", bookId: "a" }), mark({ id: "2", bookId: "" }), mark({ id: "3", bookId: "removed" })];
    expect(countedMarks([book("a", "甲")], marks).map((m) => m.id)).toEqual(["1", "2"]);
    expect(dayKey(at(2026, 1, 2, 0, 0))).toBe("2026-01-02");
  });
});
