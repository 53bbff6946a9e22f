import { describe, expect, it } from "vitest";
import { card } from "../../ai/panels/cards/testkit";
import type { BookMeta, Mark, ReadingSession } from "../../store";
import { buildLearningReport, conceptPieces, formatDuration, learningReportMarkdown, NO_SUGGESTION, REPORT_GAPS, type ReportData } from "./learningReport";
import { reportPeriod, type ReportPeriodKind } from "./period";

/** Local time: 2026-12-15 is a Tuesday. */
const at = (day: number, h = 12, m = 0, month = 11) => new Date(2026, month, day, h, m).getTime();
const NOW = at(15, 18);
const DAY = 86_400_000;

const book = (id: string, title: string, over: Partial<BookMeta> = {}): BookMeta => ({
  id, title, author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id, ...over,
});
const session = (startedAt: number, minutes: number, bookId = "b1"): ReadingSession => ({ bookId, startedAt, durationSec: minutes * 60 });
const mark = (text: string, createdAt: number, note = ""): Mark => ({ id: text + createdAt, bookId: "b1", blockIdx: 0, start: 0, end: 1, text, color: "yellow", note, createdAt });
const data = (over: Partial<ReportData> = {}): ReportData => ({ books: [], progress: [], marks: [], sessions: [], cards: [], ...over });
const report = (over: Partial<ReportData>, kind: ReportPeriodKind = "week", now = NOW) => buildLearningReport(data(over), reportPeriod(kind, now), now);

describe("report periods", () => {
  it.each([
    ["a Sunday's week runs from the Monday before", "week", at(13, 15), at(7, 0), at(14, 0) - 1, "2026-12-07 至 2026-12-13"],
    ["a Monday at midnight starts its own week", "week", at(14, 0), at(14, 0), at(21, 0) - 1, "2026-12-14 至 2026-12-20"],
    ["a week across the year's end", "week", at(1, 9, 0, 0) + 0, new Date(2025, 11, 29).getTime(), new Date(2026, 0, 5).getTime() - 1, "2025-12-29 至 2026-01-04"],
    ["the month", "month", NOW, at(1, 0), new Date(2027, 0, 1).getTime() - 1, "2026 年 12 月"],
    ["all time", "all", NOW, 0, NOW, "全部时间"],
  ] as const)("%s", (_name, kind, now, start, end, label) => {
    expect(reportPeriod(kind, now)).toEqual({ kind, start, end, label });
  });
});

describe("sums over the period", () => {
  const sessions = [
    session(at(14, 0), 20), // this week's Monday, at midnight
    session(at(15, 9), 10),
    session(at(15, 21), 5, "b2"), // later today
    session(at(13, 23, 59), 30), // last week's Sunday, this month
    session(at(30, 10, 0, 10), 45), // November
  ];
  it.each([
    ["week", 35, 2],
    ["month", 65, 3],
    ["all (up to now: the session later today is left out)", 105, 4],
  ] as const)("%s: minutes, month, total and active days", (name, minutes, activeDays) => {
    const r = report({ sessions }, name.split(" ")[0] as ReportPeriodKind);
    expect([r.minutes.period, r.activeDays]).toEqual([minutes, activeDays]);
    expect([r.minutes.month, r.minutes.total]).toEqual([65, 110]);
  });

  it("rounds the seconds' sum once, and a book's minutes count its own sessions of the period", () => {
    const r = report({
      books: [book("b1", "甲"), book("b2", "乙")],
      sessions: [{ bookId: "b1", startedAt: at(15, 8), durationSec: 29 }, { bookId: "b1", startedAt: at(15, 9), durationSec: 29 }, session(at(1, 9), 9, "b2")],
    });
    expect(r.minutes.period).toBe(1);
    expect(r.books.map((b) => [b.bookId, b.minutes])).toEqual([["b1", 1], ["b2", 0]]);
  });

  it("books: ratio clamped, page and page count, whole days since reading", () => {
    const r = report({
      books: [book("b1", "甲", { pageCount: 300, lastReadAt: NOW - 10 * DAY - 5 }), book("b2", "乙", { lastReadAt: NOW - DAY + 1 }), book("b3", "丙")],
      progress: [
        { bookId: "b1", page: 150, ratio: 0.5, updatedAt: 1 },
        { bookId: "b2", page: 9, ratio: 1.2, updatedAt: 1 },
      ],
    });
    expect(r.books.map((b) => [b.title, b.ratio, b.page, b.pageCount, b.daysSinceRead])).toEqual([
      ["甲", 0.5, 150, 300, 10],
      ["乙", 1, 9, 0, 0],
      ["丙", 0, 0, 0, null],
    ]);
  });

  it("notes: marks of the period, those with a note, phrases met at least twice", () => {
    const r = report({
      marks: [
        mark("学习方法很重要", at(14, 9), "  "),
        mark("他说：学习方法很重。", at(15, 9), "记一下"),
        mark("复利效应，复利效应", at(15, 10)),
        mark("学习方法很重要", at(1, 9)), // before the week
      ],
    });
    expect(r.notes).toEqual({
      highlights: 3,
      withNote: 1,
      topConcepts: [
        { term: "学习方法很重", count: 2 },
        { term: "复利效应", count: 2 },
      ],
    });
  });

  it.each([
    ["a run of seven keeps its first six", "学习方法很重要", ["学习方法很重"]],
    ["runs shorter than three are dropped", "ab学习cd好", []],
    ["nine ideographs: six, then three", "一二三四五六七八九", ["一二三四五六", "七八九"]],
    ["eight ideographs: six, the two left dropped", "一二三四五六七八", ["一二三四五六"]],
    ["punctuation breaks a run", "终身学习，复利效应", ["终身学习", "复利效应"]],
  ])("concept pieces: %s", (_n, text, pieces) => {
    expect(conceptPieces(text)).toEqual(pieces);
  });

  it("mastery: totals, reviewed cards, due cards, accuracy and the five weakest", () => {
    const cards = [
      card({ id: "a", reps: 3, lapses: 1, dueAt: NOW + DAY }),
      card({ id: "b", front: "什么是复利？", reps: 1, lapses: 2, dueAt: NOW - 1 }),
      card({ id: "c", dueAt: NOW + DAY }),
      ...Array.from({ length: 5 }, (_, i) => card({ id: "w" + i, front: "w" + i, reps: 2, lapses: 2, dueAt: NOW + DAY })),
    ];
    const m = report({ cards }).mastery;
    expect([m.totalCards, m.reviewed, m.due, m.accuracy]).toEqual([8, 7, 1, 0.5185]);
    expect(m.weak.map((w) => w.front)).toEqual(["什么是复利？", "w0", "w1", "w2", "w3"]);
  });
});

describe("gaps and suggestions", () => {
  it("no sessions, marks or cards: three gaps and the single fallback suggestion", () => {
    const r = report({});
    expect(r.gaps).toEqual([REPORT_GAPS.sessions, REPORT_GAPS.marks, REPORT_GAPS.cards]);
    expect(r.suggestions).toEqual([NO_SUGGESTION]);
  });

  it("cards that were never reviewed: the gap says so; last month's sessions still count as sessions", () => {
    const r = report({ cards: [card()], sessions: [session(at(2, 9, 0, 5), 5)], marks: [mark("一", at(15))] });
    expect(r.gaps).toEqual([REPORT_GAPS.reviews]);
  });

  it("a week with 30 minutes on two days: the frequency advice and the total with a daily mean of 15", () => {
    const r = report({ sessions: [session(at(14, 9), 20), session(at(15, 9), 10)] });
    expect(r.suggestions).toEqual([
      "本期只读了 2 天（共 30 分钟）—— 频率比单次时长更重要，建议拆成每天 20 分钟",
      "本期阅读合计 30 分钟（2 天，日均 15 分钟）",
    ]);
  });

  it("a month with reading on two days gives only the total", () => {
    expect(report({ sessions: [session(at(2, 9), 25), session(at(15, 9), 10)] }, "month").suggestions).toEqual(["本期阅读合计 35 分钟（2 天，日均 18 分钟）"]);
  });

  it("weak cards, due cards, stalled books (longest unread first) and unstarted books, in that order", () => {
    const r = report({
      books: [
        book("b1", "半本书", { pageCount: 300, lastReadAt: NOW - 10 * DAY }),
        book("b2", "更久的书", { lastReadAt: NOW - 30 * DAY }),
        book("b3", "昨天读的", { lastReadAt: NOW - DAY }),
        book("b4", "新书"),
        book("b5", "读完了", { lastReadAt: NOW - 40 * DAY }),
      ],
      progress: [
        { bookId: "b1", page: 150, ratio: 0.5, updatedAt: 1 },
        { bookId: "b2", page: 3, ratio: 0.2, updatedAt: 1 },
        { bookId: "b3", page: 3, ratio: 0.2, updatedAt: 1 },
        { bookId: "b5", page: 99, ratio: 0.995, updatedAt: 1 },
      ],
      cards: [card({ front: "什么是复利？", reps: 1, lapses: 2, dueAt: NOW - 1 }), card({ id: "ok", front: "稳", reps: 3, dueAt: NOW + DAY })],
    });
    expect(r.suggestions).toEqual([
      "重点复习「复利」——已复习 3 次，正确率仅 33%",
      "有 1 张卡片到期，建议今天先清到期卡（间隔重复的关键是按时复习）",
      "《更久的书》进度 20%，已 30 天没读 —— 建议先把它读完再开新书",
      "《半本书》进度 50%，已 10 天没读（还剩约 150 页） —— 建议先把它读完再开新书",
      "《新书》还没有开始读，可以排进本周计划",
    ]);
  });
});

describe("the Markdown text", () => {
  it.each([
    [45, "45 分钟"],
    [60, "1 小时 0 分钟"],
    [135, "2 小时 15 分钟"],
  ])("%i minutes read as %s", (m, text) => expect(formatDuration(m)).toBe(text));

  it("writes every section, the weak cards indented and the gaps last", () => {
    const r = report({
      books: [book("b1", "半本书", { pageCount: 300, lastReadAt: NOW - 10 * DAY }), book("b2", "无页数", { lastReadAt: NOW - DAY })],
      progress: [
        { bookId: "b1", page: 150, ratio: 0.5, updatedAt: 1 },
        { bookId: "b2", page: 4, ratio: 0.1, updatedAt: 1 },
      ],
      sessions: [session(at(15, 9), 70)],
      marks: [mark("复利效应", at(15, 9), "注"), mark("复利效应", at(15, 10))],
      cards: [card({ front: "什么是复利？", reps: 1, lapses: 2, dueAt: NOW + DAY })],
    });
    expect(learningReportMarkdown(r)).toBe(
      [
        "# 学习报告（2026-12-14 至 2026-12-20）",
        "",
        "## 学习时长",
        "",
        "- 本期：1 小时 10 分钟（活跃 1 天）",
        "- 本月：1 小时 10 分钟",
        "- 总计：1 小时 10 分钟",
        "",
        "## 阅读进度",
        "",
        "- 《半本书》：50%（第 150/300 页） · 10 天前读过",
        "- 《无页数》：10%（第 4/? 页） · 1 天前读过",
        "",
        "## 笔记统计",
        "",
        "- 划线：2 条（其中 1 条带笔记）",
        "- 高频概念：复利效应（2 次）",
        "",
        "## 知识掌握度",
        "",
        "- 复习卡片：1 张（已复习 1 张，待复习 0 张）",
        "- 复习正确率：33%",
        "- 薄弱概念：",
        "  - 什么是复利？（正确率 33%，已复习 3 次）",
        "",
        "## 学习建议",
        "",
        "1. 重点复习「复利」——已复习 3 次，正确率仅 33%",
        "2. 《半本书》进度 50%，已 10 天没读（还剩约 150 页） —— 建议先把它读完再开新书",
        "3. 本期只读了 1 天（共 70 分钟）—— 频率比单次时长更重要，建议拆成每天 20 分钟",
        "4. 本期阅读合计 70 分钟（1 天，日均 70 分钟）",
        "",
      ].join("\n"),
    );
  });

  it("without progress, concepts, weak cards or accuracy: the placeholders, and the gaps section", () => {
    const md = learningReportMarkdown(report({}));
    expect(md).toContain("## 阅读进度\n\n_还没有任何书有阅读进度_\n\n## 笔记统计\n\n- 划线：0 条（其中 0 条带笔记）\n\n");
    expect(md).toContain("- 复习正确率：暂无数据\n\n## 学习建议\n\n1. " + NO_SUGGESTION + "\n\n## 数据不足说明\n\n- " + REPORT_GAPS.sessions);
    expect(md).not.toContain("薄弱概念");
  });
});
