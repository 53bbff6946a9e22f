// What the metrics page derives from the entries: totals, engagement, the best publishing hour, the platforms
// side by side and the recent days.
import { addDays } from "../drafts/days";
import type { PostMetrics } from "./metricsStore";

export interface MetricsSummary {
  count: number;
  views: number;
  likes: number;
  saves: number;
  comments: number;
  followers: number;
  /** (likes + saves + comments) / views; 0 without views. */
  rate: number;
  avgViews: number;
}

export interface HourBucket {
  hour: number;
  count: number;
  avgViews: number;
  avgRate: number;
  /** Enough entries to recommend the hour. */
  reliable: boolean;
}

export interface DayBucket {
  /** "MM/DD". */
  label: string;
  views: number;
  count: number;
}

type Counted = Pick<PostMetrics, "views" | "likes" | "saves" | "comments" | "followers">;

/** An hour needs this many entries before it is recommended. */
export const RELIABLE_HOUR_COUNT = 2;
export const PLATFORM_ORDER = ["xiaohongshu", "wechat", "other"] as const;

export function engagementRate(views: number, interactions: number): number {
  return views > 0 ? interactions / views : 0;
}

/** "3.5%", or "—" when the rate is not above 0. */
export function formatRate(rate: number): string {
  return rate > 0 ? `${(rate * 100).toFixed(1)}%` : "—";
}

export function summarizeMetrics(entries: readonly Counted[]): MetricsSummary {
  const sum = (pick: (m: Counted) => number) => entries.reduce((n, m) => n + pick(m), 0);
  const views = sum((m) => m.views);
  const likes = sum((m) => m.likes);
  const saves = sum((m) => m.saves);
  const comments = sum((m) => m.comments);
  return {
    count: entries.length,
    views,
    likes,
    saves,
    comments,
    followers: sum((m) => m.followers ?? 0),
    rate: engagementRate(views, likes + saves + comments),
    avgViews: entries.length ? Math.round(views / entries.length) : 0,
  };
}

export function metricsByHour(entries: readonly PostMetrics[]): HourBucket[] {
  return Array.from({ length: 24 }, (_, hour) => {
    const s = summarizeMetrics(entries.filter((m) => new Date(m.publishedAt).getHours() === hour));
    return { hour, count: s.count, avgViews: s.avgViews, avgRate: s.rate, reliable: s.count >= RELIABLE_HOUR_COUNT };
  });
}

/** Of the reliable hours, the one with the most average views and the one with the best rate (earlier hour on ties). */
export function bestHours(buckets: readonly HourBucket[]): { byViews: HourBucket; byRate: HourBucket } | null {
  const reliable = buckets.filter((b) => b.reliable);
  if (!reliable.length) return null;
  const top = (score: (b: HourBucket) => number) => reliable.reduce((best, b) => (score(b) > score(best) ? b : best));
  return { byViews: top((b) => b.avgViews), byRate: top((b) => b.avgRate) };
}

export function metricsByPlatform(entries: readonly PostMetrics[]): (MetricsSummary & { platform: string })[] {
  return PLATFORM_ORDER.map((platform) => ({ platform, ...summarizeMetrics(entries.filter((m) => (m.platform || "xiaohongshu") === platform)) })).filter(
    (p) => p.count > 0,
  );
}

const two = (n: number) => String(n).padStart(2, "0");

/** The last `days` days ending today, oldest first, by local midnight. */
export function metricsByDay(entries: readonly PostMetrics[], days = 14, now = Date.now()): DayBucket[] {
  return Array.from({ length: days }, (_, i) => {
    const start = addDays(now, i - (days - 1));
    const end = addDays(start, 1);
    const inDay = entries.filter((m) => m.publishedAt >= start && m.publishedAt < end);
    const d = new Date(start);
    return { label: `${two(d.getMonth() + 1)}/${two(d.getDate())}`, views: inDay.reduce((n, m) => n + m.views, 0), count: inDay.length };
  });
}

/** Bar heights in % of the largest value (at least 1); a bar with entries is at least 4 %, an empty one 0. */
export function barHeights(bars: readonly { value: number; count: number }[]): number[] {
  const max = Math.max(1, ...bars.map((b) => b.value));
  return bars.map((b) => (b.count > 0 ? Math.max(4, (b.value / max) * 100) : 0));
}
