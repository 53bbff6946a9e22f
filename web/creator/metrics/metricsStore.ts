// Post metrics: the numbers the user copies by hand from each platform's back office, kept on the device.
import { defaultStorage, readJsonList, writeJson } from "../../store/localKeys";
import { newRecordId } from "../drafts/days";

export type MetricsPlatform = "xiaohongshu" | "wechat" | "other";

export interface PostMetrics {
  /** "m_", the time in base 36, "_" and five random base-36 characters. */
  id: string;
  /** The draft the entry came from, when any. */
  draftId?: string;
  /** At most 80 characters. */
  title: string;
  platform: MetricsPlatform | string;
  /** Unix ms. */
  publishedAt: number;
  views: number;
  likes: number;
  saves: number;
  comments: number;
  followers?: number;
  note?: string;
  createdAt: number;
}

export const METRICS_KEY = "qm.metrics";
export const MAX_METRICS = 500;
export const MAX_METRICS_TITLE = 80;

const COUNTS = ["views", "likes", "saves", "comments"] as const;

export const newMetricsId = (now = Date.now()) => newRecordId("m_", now);

/** A whole number of at least 0: anything else is 0, fractions are cut off. */
export function wholeCount(v: unknown): number {
  const n = typeof v === "number" ? v : typeof v === "string" && v.trim() !== "" ? Number(v) : NaN;
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

const isEntry = (v: unknown): v is PostMetrics =>
  typeof v === "object" && v !== null && typeof (v as PostMetrics).id === "string" && typeof (v as PostMetrics).title === "string";

/** The stored entries, newest first; entries without a text id and title are dropped. */
export function listMetrics(): PostMetrics[] {
  return readJsonList<unknown>(defaultStorage(), METRICS_KEY).filter(isEntry);
}

function store(list: PostMetrics[]): void {
  writeJson(defaultStorage(), METRICS_KEY, list.slice(0, MAX_METRICS));
}

export type MetricsFields = Partial<Omit<PostMetrics, "createdAt">>;

/** Saves over the stored entry with `fields.id`, or as a new entry in front; returns the saved entry. */
export function saveMetrics(fields: MetricsFields, now = Date.now()): PostMetrics {
  const list = listMetrics();
  const index = fields.id === undefined ? -1 : list.findIndex((m) => m.id === fields.id);
  const base: PostMetrics =
    index >= 0
      ? list[index]
      : { id: newMetricsId(now), title: "", platform: "xiaohongshu", publishedAt: now, views: 0, likes: 0, saves: 0, comments: 0, createdAt: now };
  const merged: PostMetrics = { ...base, ...fields, id: base.id, createdAt: base.createdAt };
  merged.title = String(fields.title ?? base.title).slice(0, MAX_METRICS_TITLE);
  merged.publishedAt = typeof fields.publishedAt === "number" && fields.publishedAt !== 0 && Number.isFinite(fields.publishedAt) ? fields.publishedAt : base.publishedAt;
  for (const key of COUNTS) merged[key] = wholeCount(fields[key] ?? base[key]);
  if (fields.followers === undefined) {
    if (base.followers === undefined) delete merged.followers;
    else merged.followers = base.followers;
  } else merged.followers = wholeCount(fields.followers);
  if (index >= 0) list[index] = merged;
  else list.unshift(merged);
  store(list);
  return merged;
}

export function removeMetrics(id: string): void {
  store(listMetrics().filter((m) => m.id !== id));
}
