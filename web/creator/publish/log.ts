// The publish log: posts planned for a day on one platform, later marked posted and filled with the numbers
// the platform shows. One JSON array in local storage, newest addition first, at most 500 kept; it is read
// whole for every operation and written whole after every change.
import { defaultStorage, readJson, writeJson } from "../../store/localKeys";
import { newRecordId, startOfDay } from "../drafts/days";

export interface PublishMetrics {
  /** Exposure. */
  views: number;
  /** Views of the post itself (clicks); absent until entered. */
  watched?: number;
  /** Average reading or watching time in seconds; absent until entered. */
  avgSeconds?: number;
  likes: number;
  collects: number;
  comments: number;
  follows: number;
}

export type PublishStatus = "planned" | "posted";

export interface PublishEntry {
  id: string;
  platform: string;
  bookId?: string;
  bookTitle: string;
  topicType: string;
  title: string;
  /** 0 = not scheduled. */
  scheduledAt: number;
  status: PublishStatus;
  /** 0 while planned. */
  postedAt: number;
  metrics: PublishMetrics;
  url: string;
  hasImages: boolean;
  createdAt: number;
  updatedAt: number;
}

export const PUBLISH_LOG_KEY = "qm.publish.log";
export const PUBLISH_LOG_LIMIT = 500;

export const METRIC_KEYS = ["views", "watched", "avgSeconds", "likes", "collects", "comments", "follows"] as const;
export type MetricKey = (typeof METRIC_KEYS)[number];

/** Every stored number: a finite value above 0, rounded; anything else 0. */
export function count(v: unknown): number {
  const n = typeof v === "number" ? v : typeof v === "string" && v.trim() ? Number(v) : NaN;
  return Number.isFinite(n) && n > 0 ? Math.round(n) : 0;
}

const ZERO_METRICS: PublishMetrics = { views: 0, likes: 0, collects: 0, comments: 0, follows: 0 };

/** The numbers passed through the number rule; the optional two stay absent when absent. */
function cleanMetrics(raw: unknown): PublishMetrics {
  const m = (typeof raw === "object" && raw !== null ? raw : {}) as Record<string, unknown>;
  const out: PublishMetrics = { ...ZERO_METRICS };
  for (const k of METRIC_KEYS) if (m[k] !== undefined || (k !== "watched" && k !== "avgSeconds")) out[k] = count(m[k]);
  return out;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");

function readEntry(raw: unknown, now: number): PublishEntry | null {
  if (typeof raw !== "object" || raw === null || typeof (raw as { id?: unknown }).id !== "string") return null;
  const r = raw as Record<string, unknown>;
  const entry: PublishEntry = {
    id: r.id as string,
    platform: text(r.platform) || "xiaohongshu",
    bookTitle: text(r.bookTitle),
    topicType: text(r.topicType),
    title: text(r.title),
    scheduledAt: count(r.scheduledAt),
    status: r.status === "posted" ? "posted" : "planned",
    postedAt: count(r.postedAt),
    metrics: cleanMetrics(r.metrics),
    url: text(r.url),
    hasImages: r.hasImages === true,
    createdAt: count(r.createdAt) || now,
    updatedAt: count(r.updatedAt) || now,
  };
  if (typeof r.bookId === "string") entry.bookId = r.bookId;
  return entry;
}

/** The log in stored order (newest addition first); unreadable storage reads as an empty log. */
export function loadPublishLog(now = Date.now()): PublishEntry[] {
  const raw = readJson(defaultStorage(), PUBLISH_LOG_KEY);
  if (!Array.isArray(raw)) return [];
  return raw.map((r) => readEntry(r, now)).filter((e): e is PublishEntry => e !== null);
}

function store(list: PublishEntry[]): void {
  writeJson(defaultStorage(), PUBLISH_LOG_KEY, list.slice(0, PUBLISH_LOG_LIMIT));
}

export type PublishPatch = Partial<Omit<PublishEntry, "metrics">> & { metrics?: Partial<PublishMetrics> };

/** Updates the entry with the patch's id, or adds a new one at the front; returns the stored entry. */
export function upsertPublishEntry(patch: PublishPatch, now = Date.now()): PublishEntry {
  const list = loadPublishLog(now);
  const at = patch.id ? list.findIndex((e) => e.id === patch.id) : -1;
  const old: PublishEntry =
    at >= 0
      ? list[at]
      : {
          id: newRecordId("p_", now),
          platform: "xiaohongshu",
          bookTitle: "",
          topicType: "",
          title: "",
          scheduledAt: 0,
          status: "planned",
          postedAt: 0,
          metrics: { ...ZERO_METRICS },
          url: "",
          createdAt: now,
          updatedAt: now,
          hasImages: false,
        };
  const next: PublishEntry = {
    ...old,
    ...patch,
    id: old.id,
    createdAt: old.createdAt,
    updatedAt: now,
    title: String(patch.title ?? old.title),
    metrics: cleanMetrics({ ...old.metrics, ...patch.metrics }),
  };
  if (at >= 0) list[at] = next;
  else list.unshift(next);
  store(list);
  return next;
}

function change(id: string, edit: (e: PublishEntry) => PublishEntry, now: number): void {
  const list = loadPublishLog(now);
  const at = list.findIndex((e) => e.id === id);
  if (at < 0) return;
  list[at] = { ...edit(list[at]), updatedAt: now };
  store(list);
}

export function deletePublishEntry(id: string, now = Date.now()): void {
  const list = loadPublishLog(now);
  const kept = list.filter((e) => e.id !== id);
  if (kept.length !== list.length) store(kept);
}

/** Posted now, or at its earlier posting time when it has one. */
export function markPublishPosted(id: string, now = Date.now()): void {
  change(id, (e) => ({ ...e, status: "posted", postedAt: e.postedAt || now }), now);
}

export function markPublishPlanned(id: string, now = Date.now()): void {
  change(id, (e) => ({ ...e, status: "planned", postedAt: 0 }), now);
}

export function updatePublishMetrics(id: string, metrics: Partial<Record<MetricKey, unknown>>, now = Date.now()): void {
  change(id, (e) => ({ ...e, metrics: cleanMetrics({ ...e.metrics, ...metrics }) }), now);
}

export interface ScheduleInput {
  platform: string;
  title: string;
  bookId?: string;
  bookTitle?: string;
  topicType?: string;
  hasImages?: boolean;
  /** Local midnight of the day; today when not given. */
  date?: number;
}

/** Adds a planned entry (every call adds one). */
export function schedulePost(input: ScheduleInput, now = Date.now()): PublishEntry {
  const patch: PublishPatch = {
    platform: input.platform,
    title: input.title,
    bookTitle: input.bookTitle ?? "",
    topicType: input.topicType ?? "",
    hasImages: input.hasImages === true,
    scheduledAt: input.date ?? startOfDay(now),
    status: "planned",
    metrics: { ...ZERO_METRICS },
  };
  if (input.bookId !== undefined) patch.bookId = input.bookId;
  return upsertPublishEntry(patch, now);
}

/** Planned entries scheduled before today. */
export function overdueEntries(entries: readonly PublishEntry[], now = Date.now()): PublishEntry[] {
  const today = startOfDay(now);
  return entries.filter((e) => e.status === "planned" && e.scheduledAt > 0 && e.scheduledAt < today);
}
