// Content assets: each book traced from its highlights to drafts, posts and views. The sums are worked out
// from plain inputs; `loadContentAssets` gathers them from the library, the drafts box and the metrics.
import { engagementRate } from "./metricsStats";

export interface AssetBook {
  id: string;
  title: string;
  author: string;
  addedAt: number;
  lastReadAt: number | null;
}

export interface AssetMark {
  text: string;
  note: string;
  chapter?: string;
  createdAt: number;
}

export interface AssetDraft {
  id: string;
  bookId?: string;
  bookTitle?: string;
  title: string;
  platform: string;
  status: string;
  updatedAt: number;
  postedAt?: number;
}

export interface AssetMetrics {
  draftId?: string;
  views: number;
  likes: number;
  saves: number;
  comments: number;
  publishedAt: number;
}

export interface ContentAssetInput {
  books: AssetBook[];
  /** Marks by book id; a book without an entry has none. */
  marks: Record<string, AssetMark[]>;
  drafts: AssetDraft[];
  metrics: AssetMetrics[];
}

export type AssetStatus = "posted" | "drafted" | "none";

export interface AssetRow {
  bookId: string;
  title: string;
  author: string;
  marks: number;
  notes: number;
  drafts: number;
  posted: number;
  views: number;
  likes: number;
  saves: number;
  comments: number;
  lastActiveAt: number;
  status: AssetStatus;
  quotes: { text: string; chapter?: string }[];
}

export interface AssetSummary {
  books: number;
  produced: number;
  marks: number;
  notes: number;
  drafts: number;
  posted: number;
  views: number;
  orphanDrafts: number;
  orphanPosted: number;
  orphanViews: number;
}

export interface ContentAssets {
  rows: AssetRow[];
  summary: AssetSummary;
}

export const EMPTY_ASSET_SUMMARY: AssetSummary = {
  books: 0, produced: 0, marks: 0, notes: 0, drafts: 0, posted: 0, views: 0, orphanDrafts: 0, orphanPosted: 0, orphanViews: 0,
};

/** A quote worth showing has at least this many characters once trimmed. */
const MIN_QUOTE_CHARS = 6;
const QUOTES_PER_BOOK = 3;

const sum = <T,>(items: readonly T[], pick: (x: T) => number) => items.reduce((n, x) => n + pick(x), 0);

export function buildContentAssets({ books, marks, drafts, metrics }: ContentAssetInput): ContentAssets {
  const listed = new Set(books.map((b) => b.id));
  const entriesOf = (draftIds: Set<string>) => metrics.filter((m) => m.draftId !== undefined && draftIds.has(m.draftId));

  const rows = books.map((book): AssetRow => {
    const bookMarks = marks[book.id] ?? [];
    const bookDrafts = drafts.filter((d) => d.bookId === book.id);
    const entries = entriesOf(new Set(bookDrafts.map((d) => d.id)));
    const posted = Math.max(bookDrafts.filter((d) => d.status === "posted").length, entries.length);
    const times = [
      book.lastReadAt ?? 0,
      book.addedAt,
      ...bookMarks.map((m) => m.createdAt),
      ...bookDrafts.map((d) => Math.max(d.updatedAt || 0, d.postedAt || 0)),
      ...entries.map((m) => m.publishedAt),
    ];
    const quotes = [...bookMarks]
      .sort((a, b) => b.createdAt - a.createdAt)
      .filter((m) => m.text.trim().length >= MIN_QUOTE_CHARS)
      .slice(0, QUOTES_PER_BOOK)
      .map((m) => ({ text: m.text.trim(), chapter: m.chapter || undefined }));
    return {
      bookId: book.id,
      title: book.title,
      author: book.author,
      marks: bookMarks.length,
      notes: bookMarks.filter((m) => m.note.trim() !== "").length,
      drafts: bookDrafts.length,
      posted,
      views: sum(entries, (m) => m.views),
      likes: sum(entries, (m) => m.likes),
      saves: sum(entries, (m) => m.saves),
      comments: sum(entries, (m) => m.comments),
      lastActiveAt: Math.max(0, ...times.filter((t) => Number.isFinite(t))),
      status: posted > 0 ? "posted" : bookDrafts.length > 0 ? "drafted" : "none",
      quotes,
    };
  });
  rows.sort((a, b) => b.lastActiveAt - a.lastActiveAt || b.marks - a.marks);

  // drafts without a listed book still count in the totals; entries whose draft is gone count nowhere
  const orphanDrafts = drafts.filter((d) => !d.bookId || !listed.has(d.bookId));
  const orphanEntries = entriesOf(new Set(orphanDrafts.map((d) => d.id)));
  const orphanViews = sum(orphanEntries, (m) => m.views);
  return {
    rows,
    summary: {
      books: rows.length,
      produced: rows.filter((r) => r.status !== "none").length,
      marks: sum(rows, (r) => r.marks),
      notes: sum(rows, (r) => r.notes),
      drafts: sum(rows, (r) => r.drafts) + orphanDrafts.length,
      posted: sum(rows, (r) => r.posted) + orphanEntries.length,
      views: sum(rows, (r) => r.views) + orphanViews,
      orphanDrafts: orphanDrafts.length,
      orphanPosted: orphanEntries.length,
      orphanViews,
    },
  };
}

/** The row's engagement rate. */
export const rowRate = (r: AssetRow) => engagementRate(r.views, r.likes + r.saves + r.comments);
