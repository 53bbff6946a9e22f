// Reading the publish log: the month grid, the review hint of one post, the platform and topic rankings and
// the overview numbers, and the calendar's number formats.
import { addDays, formatDay, startOfDay } from "../drafts/days";
import { overdueEntries, type PublishEntry, type PublishMetrics } from "./log";

export interface CalendarCell {
  /** Local midnight of the day. */
  ts: number;
  day: number;
  inMonth: boolean;
  today: boolean;
  records: PublishEntry[];
}

/** The time an entry is placed by: its posting time (else its schedule) when posted, its schedule when planned. */
export const entryTime = (e: PublishEntry) => (e.status === "posted" ? e.postedAt || e.scheduledAt : e.scheduledAt);

/** The local day of an entry as YYYY-MM-DD; empty when it has no time. */
export const entryDay = (e: PublishEntry) => formatDay(entryTime(e));

/** Six weeks from the Monday on or before the 1st of month `m` (0-11) of year `y`. */
export function monthGrid(y: number, m: number, entries: readonly PublishEntry[], now = Date.now()): CalendarCell[] {
  const first = new Date(y, m, 1);
  const start = addDays(first.getTime(), -((first.getDay() + 6) % 7));
  const byDay = new Map<number, PublishEntry[]>();
  for (const e of entries) {
    const t = entryTime(e);
    if (!t) continue;
    const day = startOfDay(t);
    byDay.set(day, [...(byDay.get(day) ?? []), e]);
  }
  const today = startOfDay(now);
  return Array.from({ length: 42 }, (_, i) => {
    const ts = addDays(start, i);
    const d = new Date(ts);
    return { ts, day: d.getDate(), inMonth: d.getMonth() === m, today: ts === today, records: byDay.get(ts) ?? [] };
  });
}

/** (likes + saves + comments) per view of the post, or per exposure when that was never entered. */
export function engagementRate(m: PublishMetrics): number {
  const base = m.watched !== undefined ? m.watched : m.views;
  return base > 0 ? (m.likes + m.collects + m.comments) / base : 0;
}

export type ReviewFocus = "empty" | "ctr" | "read" | "collect" | "interact" | "ok";

export interface PostReview {
  ctr: number | null;
  collectRate: number;
  interactRate: number;
  avgSeconds: number;
  focus: ReviewFocus;
  next: string;
}

const oneDecimal = (x: number) => (x * 100).toFixed(1);

/** Where a posted entry falls short first: clicks, reading time, saves or interaction. */
export function analyzePost(m: PublishMetrics): PostReview {
  const v = Math.max(0, m.views);
  const w = m.watched ?? 0;
  const ctr = v > 0 ? w / v : null;
  const collectRate = w > 0 ? m.collects / w : 0;
  const interactRate = w > 0 ? (m.likes + m.collects + m.comments) / w : 0;
  const a = m.avgSeconds ?? 0;
  const review = (focus: ReviewFocus, next: string, keepCtr = true): PostReview => ({ ctr: keepCtr ? ctr : null, collectRate, interactRate, avgSeconds: a, focus, next });
  if (v === 0) return review("empty", "还没回填数据，先填曝光和观看", false);
  if (m.watched === undefined) return review("empty", "只填了曝光：补上「观看」才算法点击率（老记录也建议补一下）", false);
  if (ctr !== null && ctr < 0.08) return review("ctr", `点击率 ${oneDecimal(ctr)}%（<8%）：先换封面和标题，正文别动`);
  if (a === 0 || a < 35) return review("read", `人均只看 ${a}s：把开头 3 行改成具体场景，结论往后放`);
  if (collectRate < 0.02) return review("collect", `看完不收藏（${oneDecimal(collectRate)}%）：补一个能带走的清单或对照表`);
  if (interactRate < 0.03) return review("interact", `不互动（${oneDecimal(interactRate)}%）：结尾换成二选一提问`);
  return review("ok", "三项都达标，按这个结构继续复制");
}

export interface PublishRankRow {
  key: string;
  label: string;
  posts: number;
  views: number;
  likes: number;
  collects: number;
  comments: number;
  follows: number;
  avgInteractions: number;
}

export const UNLABELLED = "未标注";

const TOTAL_KEYS = ["views", "likes", "collects", "comments", "follows"] as const;

/** Adds a post's numbers to running totals. */
function addTotals(into: Record<(typeof TOTAL_KEYS)[number], number>, m: PublishMetrics): void {
  for (const k of TOTAL_KEYS) into[k] += m[k];
}

/** Posted entries grouped by platform or topic type, most interactions per post first (ties keep first appearance). */
export function rankBy(field: "platform" | "topicType", entries: readonly PublishEntry[]): PublishRankRow[] {
  const rows = new Map<string, PublishRankRow>();
  for (const e of entries) {
    if (e.status !== "posted") continue;
    const key = e[field] || UNLABELLED;
    const row = rows.get(key) ?? { key, label: key, posts: 0, views: 0, likes: 0, collects: 0, comments: 0, follows: 0, avgInteractions: 0 };
    row.posts++;
    addTotals(row, e.metrics);
    rows.set(key, row);
  }
  const list = [...rows.values()];
  for (const r of list) r.avgInteractions = r.posts ? Math.round((r.likes + r.collects + r.comments) / r.posts) : 0;
  return list.sort((a, b) => b.avgInteractions - a.avgInteractions);
}

export interface PublishStats {
  planned: number;
  posted: number;
  overdue: number;
  views: number;
  likes: number;
  collects: number;
  comments: number;
  follows: number;
  bestPlatform: PublishRankRow | null;
  bestTopicType: PublishRankRow | null;
}

export function publishStats(entries: readonly PublishEntry[], now = Date.now()): PublishStats {
  const stats: PublishStats = { planned: 0, posted: 0, overdue: overdueEntries(entries, now).length, views: 0, likes: 0, collects: 0, comments: 0, follows: 0, bestPlatform: null, bestTopicType: null };
  for (const e of entries) {
    if (e.status !== "posted") {
      stats.planned++;
      continue;
    }
    stats.posted++;
    addTotals(stats, e.metrics);
  }
  stats.bestPlatform = rankBy("platform", entries)[0] ?? null;
  stats.bestTopicType = rankBy("topicType", entries)[0] ?? null;
  return stats;
}

/** 12,000 → "1.2w", 10,000 → "1w", 1,500 → "1.5k"; smaller numbers as they are. */
export function compactNumber(n: number): string {
  const cut = (x: number, unit: string) => x.toFixed(1).replace(/\.0$/, "") + unit;
  if (n >= 10_000) return cut(n / 10_000, "w");
  if (n >= 1_000) return cut(n / 1_000, "k");
  return String(n);
}

export const percentText = (x: number) => `${(x * 100).toFixed(1)}%`;
