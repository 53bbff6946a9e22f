// Reading statistics, computed on the device from books, progress, reading sessions and marks.
// Days are local calendar days built by date arithmetic (a DST day has 23 or 25 hours).
import type { BookMeta, Mark, ProgressRecord, ReadingSession } from "../../store";

export const STATS_DAYS = 30;
export const FINISHED_RATIO = 0.99;

export const STOP_WORDS: ReadonlySet<string> = new Set([
  "的", "了", "和", "是", "在", "我", "有", "也", "就", "不", "与", "及", "或", "等", "你", "他", "她", "它",
  "我们", "他们", "自己", "这个", "那个", "一个", "没有", "可以", "因为", "所以", "但是", "如果", "这种", "一种",
  "the", "a", "an", "and", "or", "of", "to", "in", "on", "is", "are", "was", "were", "be", "that", "this", "it",
]);

export interface DayEntry {
  date: string;
  minutes: number;
}

export interface CompletionEntry {
  id: string;
  title: string;
  ratio: number;
}

export interface NoteStats {
  total: number;
  withNote: number;
  /** Colour → count, in order of first appearance. */
  byColor: [string, number][];
  topKeywords: { word: string; freq: number }[];
}

export interface UsageOverview {
  activeDays: number;
  activeDays7: number;
  activeDays30: number;
  totalHours: number;
  avgMinutesPerActiveDay: number;
  streak: number;
  totalBooks: number;
  finishedBooks: number;
  totalMarks: number;
}

const pad = (n: number) => String(n).padStart(2, "0");
const oneDecimal = (x: number) => Math.round(x * 10) / 10;

/** The local calendar date of a time, as YYYY-MM-DD. */
export function dayKey(t: number | Date): string {
  const d = typeof t === "number" ? new Date(t) : t;
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The key of the local day `back` days before the day of `now`. */
function dayBefore(now: number, back: number): string {
  const d = new Date(now);
  return dayKey(new Date(d.getFullYear(), d.getMonth(), d.getDate() - back));
}

/** Minutes per local day for the `days` days ending today, oldest first; a session counts on the day it began. */
export function dailyMinutes(sessions: readonly ReadingSession[], days = STATS_DAYS, now = Date.now()): DayEntry[] {
  const totals = new Map<string, number>();
  for (let i = days - 1; i >= 0; i--) totals.set(dayBefore(now, i), 0);
  for (const s of sessions) {
    const key = dayKey(s.startedAt);
    const sum = totals.get(key);
    if (sum !== undefined) totals.set(key, sum + s.durationSec / 60);
  }
  return [...totals].map(([date, minutes]) => ({ date, minutes: oneDecimal(minutes) }));
}

/** 0 no reading, 1 under 15 minutes, 2 under 45, 3 from 45. */
export function heatLevel(minutes: number): 0 | 1 | 2 | 3 {
  if (!(minutes > 0)) return 0;
  if (minutes < 15) return 1;
  if (minutes < 45) return 2;
  return 3;
}

const clampRatio = (r: number | undefined) => (typeof r === "number" && Number.isFinite(r) ? Math.min(1, Math.max(0, r)) : 0);
const ZH = new Intl.Collator("zh");

/** Every book with its progress ratio (0..1), least read first, then by title. */
export function completionList(books: readonly BookMeta[], progress: readonly ProgressRecord[]): CompletionEntry[] {
  const ratio = new Map(progress.map((p) => [p.bookId, p.ratio]));
  return books
    .map((b) => ({ id: b.id, title: b.title, ratio: clampRatio(ratio.get(b.id)) }))
    .sort((a, b) => a.ratio - b.ratio || ZH.compare(a.title, b.title));
}

/** Books that were read, most recent first, at most 12. */
export function recentBooks(books: readonly BookMeta[], max = 12): BookMeta[] {
  return books
    .filter((b) => typeof b.lastReadAt === "number" && b.lastReadAt > 0)
    .sort((a, b) => (b.lastReadAt ?? 0) - (a.lastReadAt ?? 0))
    .slice(0, max);
}

/** The marks that count: those of library books and those with no book. */
export function countedMarks(books: readonly BookMeta[], marks: readonly Mark[]): Mark[] {
  const ids = new Set(books.map((b) => b.id));
  return marks.filter((m) => !m.bookId || ids.has(m.bookId));
}

/** The words a text contributes: Latin words of three or more, then Han text in two-character pieces. */
export function keywordsOf(text: string): string[] {
  const out: string[] = [];
  for (const w of text.toLowerCase().match(/[a-z][a-z0-9'-]+/g) ?? []) {
    if (w.length >= 3 && !STOP_WORDS.has(w)) out.push(w);
  }
  for (const run of text.match(/[\u4e00-\u9fff]+/g) ?? []) {
    for (let i = 0; i < run.length; i += 2) {
      const piece = run.slice(i, i + 2);
      if (!STOP_WORDS.has(piece)) out.push(piece);
    }
  }
  return out;
}

export function noteStats(marks: readonly Mark[]): NoteStats {
  const colors = new Map<string, number>();
  const words = new Map<string, number>();
  let withNote = 0;
  for (const m of marks) {
    colors.set(m.color, (colors.get(m.color) ?? 0) + 1);
    const note = (m.note ?? "").trim();
    if (note) withNote++;
    for (const w of keywordsOf(note || (m.text ?? ""))) words.set(w, (words.get(w) ?? 0) + 1);
  }
  const topKeywords = [...words]
    .map(([word, freq]) => ({ word, freq }))
    .sort((a, b) => b.freq - a.freq)
    .slice(0, 20);
  return { total: marks.length, withNote, byColor: [...colors], topKeywords };
}

export function computeUsageOverview(
  books: readonly BookMeta[],
  marks: readonly Mark[],
  sessions: readonly ReadingSession[],
  progress: readonly ProgressRecord[],
  now = Date.now(),
): UsageOverview {
  const active = new Set(sessions.map((s) => dayKey(s.startedAt)));
  const activeWithin = (days: number) => {
    let n = 0;
    for (let i = 0; i < days; i++) if (active.has(dayBefore(now, i))) n++;
    return n;
  };
  let streak = 0;
  for (let i = active.has(dayBefore(now, 0)) ? 0 : 1; active.has(dayBefore(now, i)); i++) streak++;
  const seconds = sessions.reduce((sum, s) => sum + (Number.isFinite(s.durationSec) ? s.durationSec : 0), 0);
  const ratio = new Map(progress.map((p) => [p.bookId, p.ratio]));
  return {
    activeDays: active.size,
    activeDays7: activeWithin(7),
    activeDays30: activeWithin(STATS_DAYS),
    totalHours: oneDecimal(seconds / 3600),
    avgMinutesPerActiveDay: active.size ? Math.round(seconds / 60 / active.size) : 0,
    streak,
    totalBooks: books.length,
    finishedBooks: books.filter((b) => clampRatio(ratio.get(b.id)) >= FINISHED_RATIO).length,
    totalMarks: marks.length,
  };
}

/** The word cloud's font size: 12 + 2 × frequency pixels, at most 24. */
export const keywordFontPx = (freq: number) => Math.min(24, 12 + 2 * freq);
