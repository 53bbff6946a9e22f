// The drafts box: posts set aside for publishing, each with a platform, an optional planned day and a posted
// mark, kept as one JSON array in local storage (newest first, at most 200).
import { defaultStorage, readJson, writeJson } from "../../store/localKeys";
import { addDays, newRecordId, startOfDay } from "./days";

export type DraftPlatform = "xiaohongshu" | "wechat" | "other";
export type DraftStatus = "draft" | "scheduled" | "posted";

export interface Draft {
  id: string;
  platform: DraftPlatform;
  title: string;
  text: string;
  status: DraftStatus;
  /** Local midnight of the planned day; 0 when none. */
  scheduledAt: number;
  postedAt?: number;
  bookId?: string;
  bookTitle?: string;
  createdAt: number;
  updatedAt: number;
}

export const DRAFTS_KEY = "qm.drafts";
export const DRAFTS_LIMIT = 200;

export const DRAFT_PLATFORM_LABELS: Readonly<Record<DraftPlatform, string>> = { xiaohongshu: "小红书", wechat: "公众号", other: "其他" };
export const DRAFT_STATUS_LABELS: Readonly<Record<DraftStatus, string>> = { draft: "草稿", scheduled: "已排期", posted: "已发" };

export interface DraftCounts {
  total: number;
  draft: number;
  scheduled: number;
  posted: number;
  due: number;
}

export interface DraftGroups {
  overdue: Draft[];
  today: Draft[];
  week: Draft[];
  later: Draft[];
  unscheduled: Draft[];
  posted: Draft[];
}

const isDraft = (v: unknown): v is Draft =>
  typeof v === "object" && v !== null && typeof (v as Draft).id === "string" && typeof (v as Draft).text === "string";

/** The stored drafts in stored order; anything unreadable is left out. */
export function listDrafts(): Draft[] {
  const raw = readJson(defaultStorage(), DRAFTS_KEY);
  return Array.isArray(raw) ? raw.filter(isDraft) : [];
}

function store(list: Draft[]): void {
  writeJson(defaultStorage(), DRAFTS_KEY, list.slice(0, DRAFTS_LIMIT));
}

const statusFromSchedule = (scheduledAt: number): DraftStatus => (scheduledAt > 0 ? "scheduled" : "draft");

/** Adds a draft, or updates the one whose id is given; the status follows the planned day unless posted. */
export function saveDraft(fields: Partial<Draft>, now = Date.now()): Draft {
  const list = listDrafts();
  const at = fields.id ? list.findIndex((d) => d.id === fields.id) : -1;
  const start: Draft =
    at >= 0
      ? list[at]
      : { id: newRecordId("d_", now), platform: "xiaohongshu", title: "", text: "", status: "draft", scheduledAt: 0, createdAt: now, updatedAt: now };
  const next: Draft = {
    ...start,
    ...fields,
    id: start.id,
    createdAt: start.createdAt,
    updatedAt: now,
    text: fields.text !== undefined ? String(fields.text) : start.text,
  };
  next.scheduledAt = Number(next.scheduledAt) > 0 ? Number(next.scheduledAt) : 0;
  if (next.status !== "posted") next.status = statusFromSchedule(next.scheduledAt);
  if (at >= 0) list[at] = next;
  else list.unshift(next);
  store(list);
  return next;
}

export function removeDraft(id: string): void {
  const list = listDrafts();
  const kept = list.filter((d) => d.id !== id);
  if (kept.length !== list.length) store(kept);
}

function change(id: string, edit: (d: Draft) => Draft): void {
  const list = listDrafts();
  const at = list.findIndex((d) => d.id === id);
  if (at < 0) return;
  list[at] = edit(list[at]);
  store(list);
}

export function markDraftPosted(id: string, now = Date.now()): void {
  change(id, (d) => ({ ...d, status: "posted", postedAt: now, updatedAt: now }));
}

export function unmarkDraftPosted(id: string, now = Date.now()): void {
  change(id, (d) => ({ ...d, status: statusFromSchedule(d.scheduledAt), postedAt: 0, updatedAt: now }));
}

const rank = (d: Draft) => (d.status === "scheduled" ? 0 : d.status === "posted" ? 2 : 1);

/** Scheduled first by planned day (earliest first), then drafts, then posted, each by last change (newest first). */
export function sortDrafts(drafts: readonly Draft[]): Draft[] {
  return [...drafts].sort((a, b) => {
    const r = rank(a) - rank(b);
    if (r) return r;
    if (rank(a) === 0) return a.scheduledAt - b.scheduledAt;
    return b.updatedAt - a.updatedAt;
  });
}

const isDue = (d: Draft, today: number) => d.status === "scheduled" && d.scheduledAt > 0 && d.scheduledAt <= today;

/** Scheduled drafts whose planned day is today or earlier, in drafts-box order. */
export function dueDrafts(now = Date.now()): Draft[] {
  const today = startOfDay(now);
  return sortDrafts(listDrafts().filter((d) => isDue(d, today)));
}

export function draftCounts(now = Date.now()): DraftCounts {
  const today = startOfDay(now);
  const counts: DraftCounts = { total: 0, draft: 0, scheduled: 0, posted: 0, due: 0 };
  for (const d of listDrafts()) {
    counts.total++;
    if (d.status === "draft" || d.status === "scheduled" || d.status === "posted") counts[d.status]++;
    if (isDue(d, today)) counts.due++;
  }
  return counts;
}

/** The drafts box's sections: overdue, today, the coming week, later, without a day, posted. */
export function groupDrafts(drafts: readonly Draft[], now = Date.now()): DraftGroups {
  const t0 = startOfDay(now);
  const t7 = addDays(t0, 7);
  const groups: DraftGroups = { overdue: [], today: [], week: [], later: [], unscheduled: [], posted: [] };
  for (const d of sortDrafts(drafts)) {
    if (d.status === "posted") groups.posted.push(d);
    else if (!(d.scheduledAt > 0)) groups.unscheduled.push(d);
    else if (d.scheduledAt < t0) groups.overdue.push(d);
    else if (d.scheduledAt === t0) groups.today.push(d);
    else if (d.scheduledAt < t7) groups.week.push(d);
    else groups.later.push(d);
  }
  return groups;
}
