// The learning report: a week, a month or all time of study summed up on the device from the repository's
// books, progress, marks, reading sessions and review cards, with numbered suggestions and the list of
// figures that could not be computed for lack of data.
import { reviewStats, weakestCards } from "../../ai";
import type { BookMeta, Mark, ProgressRecord, ReadingSession, ReviewCard } from "../../store";
import { dayKey, FINISHED_RATIO } from "../stats/stats";
import { reportPeriod, withinPeriod, type ReportPeriod } from "./period";

export interface ReportData {
  books: readonly BookMeta[];
  progress: readonly ProgressRecord[];
  marks: readonly Mark[];
  sessions: readonly ReadingSession[];
  cards: readonly ReviewCard[];
}

export interface ReportBook {
  bookId: string;
  title: string;
  page: number;
  pageCount: number;
  ratio: number;
  /** Whole days since the book was last read; null when never read. */
  daysSinceRead: number | null;
  /** Minutes read in the period. */
  minutes: number;
}

export interface LearningReport {
  period: ReportPeriod;
  minutes: { period: number; month: number; total: number };
  activeDays: number;
  books: ReportBook[];
  notes: { highlights: number; withNote: number; topConcepts: { term: string; count: number }[] };
  mastery: {
    totalCards: number;
    reviewed: number;
    accuracy: number | null;
    due: number;
    weak: { front: string; accuracy: number; reviews: number }[];
  };
  suggestions: string[];
  gaps: string[];
}

const DAY_MS = 86_400_000;
const STALLED_DAYS = 7;
const WEAK_ACCURACY = 0.6;
const SHOWN_WEAK = 5;
const SHOWN_CONCEPTS = 6;
const SHOWN_BOOKS = 3;

export const REPORT_GAPS = {
  sessions: "没有任何阅读会话记录 —— 学习时长、活跃天数无法计算（阅读器会按会话自动记录，可能是还没读过）",
  marks: "本期没有新的划线/笔记，高频概念无法计算",
  cards: "还没有复习卡片（在阅读器的「复习卡片」里生成），知识掌握度无法计算",
  reviews: "复习卡片还没有任何复习记录，正确率未产生",
} as const;

export const NO_SUGGESTION = "当前数据还不足以给出具体建议：先读几章、划几条线、做几张卡，下周的报告就会有内容。";

const clampRatio = (r: number | undefined) => (typeof r === "number" && Number.isFinite(r) ? Math.min(1, Math.max(0, r)) : 0);
export const percent = (ratio: number) => Math.round(ratio * 100);

/** Hours and minutes from an hour on, else minutes. */
export function formatDuration(minutes: number): string {
  if (minutes < 60) return minutes + " 分钟";
  return Math.floor(minutes / 60) + " 小时 " + (minutes % 60) + " 分钟";
}

/** Seconds of the sessions that started within the span, as rounded minutes. */
function minutesOf(sessions: readonly ReadingSession[], span?: Pick<ReportPeriod, "start" | "end">): number {
  let seconds = 0;
  for (const s of sessions) {
    if (span && !withinPeriod(span, s.startedAt)) continue;
    if (Number.isFinite(s.durationSec)) seconds += s.durationSec;
  }
  return Math.round(seconds / 60);
}

const CJK_RUN = /[\u4e00-\u9fff]+/g;

/** The pieces of three to six ideographs a text contributes: each run cut from the left into sixes. */
export function conceptPieces(text: string): string[] {
  const out: string[] = [];
  for (const run of text.match(CJK_RUN) ?? []) {
    for (let i = 0; i < run.length; i += 6) {
      const piece = run.slice(i, i + 6);
      if (piece.length >= 3) out.push(piece);
    }
  }
  return out;
}

function topConcepts(marks: readonly Mark[]): { term: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const m of marks) for (const p of conceptPieces(m.text ?? "")) counts.set(p, (counts.get(p) ?? 0) + 1);
  return [...counts]
    .filter(([, n]) => n >= 2)
    .map(([term, count]) => ({ term, count }))
    .sort((a, b) => b.count - a.count)
    .slice(0, SHOWN_CONCEPTS);
}

function booksOf(data: ReportData, period: ReportPeriod, now: number): ReportBook[] {
  const progress = new Map(data.progress.map((p) => [p.bookId, p]));
  return data.books.map((b) => {
    const p = progress.get(b.id);
    const read = typeof b.lastReadAt === "number" && b.lastReadAt > 0;
    return {
      bookId: b.id,
      title: b.title,
      page: p?.page ?? 0,
      pageCount: b.pageCount || 0,
      ratio: clampRatio(p?.ratio),
      daysSinceRead: read ? Math.floor((now - (b.lastReadAt as number)) / DAY_MS) : null,
      minutes: minutesOf(
        data.sessions.filter((s) => s.bookId === b.id),
        period,
      ),
    };
  });
}

const weakTopic = (front: string) => front.replace(/^什么是/, "").replace(/？$/, "");

function suggestionsOf(r: Omit<LearningReport, "suggestions" | "gaps">): string[] {
  const out: string[] = [];
  for (const w of r.mastery.weak)
    if (w.accuracy < WEAK_ACCURACY)
      out.push("重点复习「" + weakTopic(w.front) + "」——已复习 " + w.reviews + " 次，正确率仅 " + percent(w.accuracy) + "%");
  if (r.mastery.due > 0) out.push("有 " + r.mastery.due + " 张卡片到期，建议今天先清到期卡（间隔重复的关键是按时复习）");
  const stalled = r.books
    .map((b) => ({ b, days: b.daysSinceRead ?? 0 }))
    .filter(({ b, days }) => b.ratio > 0 && b.ratio < FINISHED_RATIO && days >= STALLED_DAYS)
    .sort((x, y) => y.days - x.days)
    .slice(0, SHOWN_BOOKS);
  for (const { b, days } of stalled) {
    const left = b.pageCount > 0 && b.pageCount > b.page ? "（还剩约 " + (b.pageCount - b.page) + " 页）" : "";
    out.push("《" + b.title + "》进度 " + percent(b.ratio) + "%，已 " + days + " 天没读" + left + " —— 建议先把它读完再开新书");
  }
  for (const b of r.books.filter((x) => x.ratio === 0 && x.daysSinceRead === null).slice(0, SHOWN_BOOKS))
    out.push("《" + b.title + "》还没有开始读，可以排进本周计划");
  const minutes = r.minutes.period;
  if (minutes > 0) {
    const days = r.activeDays;
    if (r.period.kind === "week" && days < 3)
      out.push("本期只读了 " + days + " 天（共 " + minutes + " 分钟）—— 频率比单次时长更重要，建议拆成每天 20 分钟");
    out.push("本期阅读合计 " + minutes + " 分钟（" + days + " 天，日均 " + (days ? Math.round(minutes / days) : 0) + " 分钟）");
  }
  if (!out.length) out.push(NO_SUGGESTION);
  return out;
}

export function buildLearningReport(data: ReportData, period: ReportPeriod, now: number): LearningReport {
  const inPeriod = data.sessions.filter((s) => withinPeriod(period, s.startedAt));
  const marks = data.marks.filter((m) => withinPeriod(period, m.createdAt));
  const stats = reviewStats(data.cards, now);
  const reviewed = data.cards.filter((c) => c.reps + c.lapses > 0).length;
  const base = {
    period,
    minutes: { period: minutesOf(inPeriod), month: minutesOf(data.sessions, reportPeriod("month", now)), total: minutesOf(data.sessions) },
    activeDays: new Set(inPeriod.map((s) => dayKey(s.startedAt))).size,
    books: booksOf(data, period, now),
    notes: {
      highlights: marks.length,
      withNote: marks.filter((m) => (m.note ?? "").trim() !== "").length,
      topConcepts: topConcepts(marks),
    },
    mastery: {
      totalCards: stats.total,
      reviewed,
      accuracy: stats.accuracy,
      due: stats.due,
      weak: weakestCards(data.cards, 2).slice(0, SHOWN_WEAK),
    },
  };
  const gaps: string[] = [];
  if (!data.sessions.length) gaps.push(REPORT_GAPS.sessions);
  if (!marks.length) gaps.push(REPORT_GAPS.marks);
  if (!data.cards.length) gaps.push(REPORT_GAPS.cards);
  else if (!reviewed) gaps.push(REPORT_GAPS.reviews);
  return { ...base, suggestions: suggestionsOf(base), gaps };
}

/** "第 page/count 页", with "?" for an unknown page count. */
export const pageText = (b: Pick<ReportBook, "page" | "pageCount">) => "第 " + b.page + "/" + (b.pageCount || "?") + " 页";

export function learningReportMarkdown(r: LearningReport): string {
  const lines: string[] = [];
  const section = (title: string, body: string[]) => lines.push("## " + title, "", ...body, "");
  lines.push("# 学习报告（" + r.period.label + "）", "");
  section("学习时长", [
    "- 本期：" + formatDuration(r.minutes.period) + "（活跃 " + r.activeDays + " 天）",
    "- 本月：" + formatDuration(r.minutes.month),
    "- 总计：" + formatDuration(r.minutes.total),
  ]);
  const started = r.books.filter((b) => b.ratio > 0);
  section(
    "阅读进度",
    started.length
      ? started.map(
          (b) =>
            "- 《" + b.title + "》：" + percent(b.ratio) + "%（" + pageText(b) + "）" + (b.daysSinceRead !== null ? " · " + b.daysSinceRead + " 天前读过" : ""),
        )
      : ["_还没有任何书有阅读进度_"],
  );
  const notes = ["- 划线：" + r.notes.highlights + " 条（其中 " + r.notes.withNote + " 条带笔记）"];
  if (r.notes.topConcepts.length) notes.push("- 高频概念：" + r.notes.topConcepts.map((c) => c.term + "（" + c.count + " 次）").join("、"));
  section("笔记统计", notes);
  const m = r.mastery;
  const mastery = [
    "- 复习卡片：" + m.totalCards + " 张（已复习 " + m.reviewed + " 张，待复习 " + m.due + " 张）",
    "- 复习正确率：" + (m.accuracy === null ? "暂无数据" : percent(m.accuracy) + "%"),
  ];
  if (m.weak.length) {
    mastery.push("- 薄弱概念：");
    for (const w of m.weak) mastery.push("  - " + w.front + "（正确率 " + percent(w.accuracy) + "%，已复习 " + w.reviews + " 次）");
  }
  section("知识掌握度", mastery);
  section(
    "学习建议",
    r.suggestions.map((s, i) => i + 1 + ". " + s),
  );
  if (r.gaps.length)
    section(
      "数据不足说明",
      r.gaps.map((g) => "- " + g),
    );
  return lines.join("\n");
}
