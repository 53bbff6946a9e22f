// Row readers and writers of the page database: they turn a row into a record and back. Readers never
// fail: a bad value falls back as each helper says.
import type { SqlValue } from "sql.js";
import type {
  BookFormat,
  BookMeta,
  Bookmark,
  Mark,
  PlazaComment,
  PlazaShare,
  ProgressRecord,
  ReaderSettings,
  ReadingSession,
  ReviewCard,
} from "./records";
import { READER_SETTINGS_DEFAULTS } from "./records";
import type { Row } from "./mainSqlite";

type Out = Record<string, unknown>;

const num = (v: SqlValue | undefined): number => (typeof v === "number" ? v : 0);
const finite = (v: SqlValue | undefined): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const text = (v: SqlValue | undefined): string => (typeof v === "string" ? v : "");
const flag = (v: SqlValue | undefined): boolean => v !== null && v !== undefined && v !== 0 && v !== "";
const isNull = (v: SqlValue | undefined) => v === null || v === undefined;

/** Sets `out[field]` to `conv(v)` unless the column is NULL. */
function optional(out: Out, field: string, v: SqlValue | undefined, conv: (v: SqlValue) => unknown) {
  if (!isNull(v)) out[field] = conv(v as SqlValue);
}

/** Sets `out[field]` only when the column holds a non-empty text. */
function nonEmpty(out: Out, field: string, v: SqlValue | undefined) {
  const t = text(v);
  if (t !== "") out[field] = t;
}

function jsonList(v: SqlValue | undefined): unknown[] {
  try {
    const parsed: unknown = JSON.parse(text(v));
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

// ---- writer helpers: required NOT NULL columns never receive NULL, so one odd record cannot fail a table

const wNum = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const wText = (v: unknown): string => (typeof v === "string" ? v : v === undefined || v === null ? "" : String(v));
const wOpt = (v: unknown): unknown => (v === undefined ? null : v);
const wFlag = (v: unknown): number => (v ? 1 : 0);
const stampTime = (updatedAt: unknown, fallback: unknown): number => wNum(updatedAt ?? fallback ?? 0);

export interface TableCodec<T> {
  /** Cache/dirty name. */
  name: string;
  table: string;
  columns: readonly string[];
  read(row: Row): T;
  write(record: T): unknown[];
}

export function insertSql(codec: TableCodec<unknown>): string {
  return `INSERT INTO ${codec.table} (${codec.columns.join(", ")}) VALUES (${codec.columns.map(() => "?").join(", ")})`;
}

/** Inserts one row ahead of every other: its rowid one below the table's smallest. */
export function prependSql(codec: { table: string; columns: readonly string[] }): string {
  return (
    `INSERT INTO ${codec.table} (rowid, ${codec.columns.join(", ")}) ` +
    `VALUES ((SELECT COALESCE(MIN(rowid), 1) - 1 FROM ${codec.table}), ${codec.columns.map(() => "?").join(", ")})`
  );
}

/** Updates every column but the key (the first column), which comes last among the parameters. */
export function updateSql(codec: TableCodec<unknown>): string {
  const [key, ...rest] = codec.columns;
  return `UPDATE ${codec.table} SET ${rest.map((c) => c + " = ?").join(", ")} WHERE ${key} = ?`;
}

export const booksCodec: TableCodec<BookMeta> = {
  name: "books",
  table: "books",
  columns: ["id", "title", "author", "format", "size", "page_count", "cover", "added_at", "last_read_at", "source_ref", "encoding", "updated_at", "sync_version"],
  read(r) {
    const b: Out = {
      id: text(r.id),
      title: text(r.title),
      author: text(r.author),
      format: text(r.format) as BookFormat,
      size: num(r.size),
      pageCount: num(r.page_count),
      cover: isNull(r.cover) ? null : text(r.cover),
      addedAt: num(r.added_at),
      lastReadAt: isNull(r.last_read_at) ? null : num(r.last_read_at),
      sourceRef: text(r.source_ref),
    };
    optional(b, "encoding", r.encoding, text);
    b.updatedAt = num(r.updated_at);
    b.syncVersion = num(r.sync_version);
    return b as unknown as BookMeta;
  },
  write: (b) => [
    wText(b.id), wText(b.title), wText(b.author), wText(b.format), wNum(b.size), wNum(b.pageCount),
    b.cover ?? null, wNum(b.addedAt), b.lastReadAt ?? null, wText(b.sourceRef), wOpt(b.encoding),
    stampTime(b.updatedAt, b.addedAt), wNum(b.syncVersion),
  ],
};

export const progressCodec: TableCodec<ProgressRecord> = {
  name: "progress",
  table: "progress",
  columns: ["book_id", "page", "ratio", "updated_at", "created_at", "sync_version", "anchor_block_idx", "anchor_char_offset"],
  read(r) {
    const p: Out = {
      bookId: isNull(r.book_id) ? "" : String(r.book_id),
      page: finite(r.page),
      ratio: finite(r.ratio),
      updatedAt: finite(r.updated_at),
      createdAt: finite(r.created_at),
      syncVersion: finite(r.sync_version),
    };
    optional(p, "anchorBlockIdx", r.anchor_block_idx, finite);
    optional(p, "anchorOffset", r.anchor_char_offset, finite);
    return p as unknown as ProgressRecord;
  },
  write: (p) => [
    wText(p.bookId), wNum(p.page), wNum(p.ratio), wNum(p.updatedAt), stampTime(p.createdAt, p.updatedAt),
    wNum(p.syncVersion), wOpt(p.anchorBlockIdx), wOpt(p.anchorOffset),
  ],
};

export const bookmarksCodec: TableCodec<Bookmark> = {
  name: "bookmarks",
  table: "bookmarks",
  columns: ["id", "book_id", "page", "block_idx", "char_offset", "label", "created_at", "updated_at", "sync_version"],
  read(r) {
    const b: Out = { id: text(r.id), bookId: text(r.book_id), page: num(r.page) };
    optional(b, "blockIdx", r.block_idx, num);
    optional(b, "offset", r.char_offset, num);
    Object.assign(b, { label: text(r.label), createdAt: num(r.created_at), updatedAt: num(r.updated_at), syncVersion: num(r.sync_version) });
    return b as unknown as Bookmark;
  },
  write: (b) => [
    wText(b.id), wText(b.bookId), wNum(b.page), wOpt(b.blockIdx), wOpt(b.offset), wText(b.label), wNum(b.createdAt),
    stampTime(b.updatedAt, b.createdAt), wNum(b.syncVersion),
  ],
};

export const marksCodec: TableCodec<Mark> = {
  name: "marks",
  table: "marks",
  columns: ["id", "book_id", "block_idx", "start_off", "end_off", "text", "color", "note", "created_at", "chapter", "updated_at", "sync_version"],
  read(r) {
    const m: Out = {
      id: text(r.id),
      bookId: text(r.book_id),
      blockIdx: num(r.block_idx),
      start: num(r.start_off),
      end: num(r.end_off),
      text: text(r.text),
      color: text(r.color),
      note: text(r.note),
      createdAt: num(r.created_at),
    };
    nonEmpty(m, "chapter", r.chapter);
    m.updatedAt = num(r.updated_at);
    m.syncVersion = num(r.sync_version);
    return m as unknown as Mark;
  },
  write: (m) => [
    wText(m.id), wText(m.bookId), wNum(m.blockIdx), wNum(m.start), wNum(m.end), wText(m.text), m.color ? wText(m.color) : "yellow",
    wText(m.note), wNum(m.createdAt), wOpt(m.chapter), stampTime(m.updatedAt, m.createdAt), wNum(m.syncVersion),
  ],
};

type SettingsField = keyof ReaderSettings;
/** Settings columns and their record fields, in column order. */
const SETTINGS_COLUMNS: [string, SettingsField, "text" | "num" | "flag"][] = [
  ["flip_mode", "flipMode", "text"],
  ["fit_mode", "fitMode", "text"],
  ["custom_scale", "customScale", "num"],
  ["double_page", "doublePage", "flag"],
  ["font_family", "fontFamily", "text"],
  ["font_size", "fontSize", "num"],
  ["line_height", "lineHeight", "num"],
  ["theme", "theme", "text"],
  ["margin", "margin", "num"],
  ["para_spacing", "paraSpacing", "num"],
  ["layout_preset", "layoutPreset", "text"],
  ["comic_mode", "comicMode", "text"],
  ["comic_direction", "comicDirection", "text"],
  ["pdf_view_mode", "pdfViewMode", "text"],
  ["pdf_dark_mode", "pdfDarkMode", "text"],
  ["sync_version", "syncVersion", "num"],
  ["updated_at", "updatedAt", "num"],
];
/** Text fields that read as "" rather than their default when the column holds no text. */
const EMPTY_WHEN_NOT_TEXT = new Set<SettingsField>(["flipMode", "fitMode", "theme"]);

export const settingsCodec: TableCodec<ReaderSettings> = {
  name: "settings",
  table: "settings",
  columns: ["id", ...SETTINGS_COLUMNS.map((c) => c[0]), "reader_theme", "reader_bg"],
  read(r) {
    const defaults = READER_SETTINGS_DEFAULTS as unknown as Out;
    const s: Out = { ...defaults };
    for (const [col, field, kind] of SETTINGS_COLUMNS) {
      const v = r[col];
      if (kind === "flag") s[field] = flag(v);
      else if (kind === "num") s[field] = typeof v === "number" ? v : (defaults[field] ?? 0);
      else s[field] = typeof v === "string" ? v : EMPTY_WHEN_NOT_TEXT.has(field) ? "" : defaults[field];
    }
    if (isNull(r.reader_theme)) delete s.readerTheme;
    else s.readerTheme = typeof r.reader_theme === "string" ? r.reader_theme : defaults.readerTheme;
    s.readerBg = r.reader_bg === "black" ? "black" : "eink";
    return s as unknown as ReaderSettings;
  },
  write(settings) {
    const s = { ...READER_SETTINGS_DEFAULTS, ...settings } as unknown as Out;
    const values: unknown[] = [1];
    for (const [, field, kind] of SETTINGS_COLUMNS) {
      const v = s[field];
      values.push(kind === "flag" ? wFlag(v) : kind === "num" ? wNum(v) : wText(v));
    }
    values.push(settings.readerTheme ?? null, settings.readerBg ?? "eink");
    return values;
  },
};

export const sharesCodec: TableCodec<PlazaShare> = {
  name: "shares",
  table: "shares",
  columns: ["id", "author", "avatar_color", "book_title", "book_author", "kind", "excerpt", "comment", "color", "created_at", "likes", "liked", "mine", "seed", "comments", "updated_at", "sync_version"],
  read(r) {
    const s: Out = {
      id: text(r.id),
      author: text(r.author),
      avatarColor: text(r.avatar_color),
      bookTitle: text(r.book_title),
      bookAuthor: text(r.book_author),
      kind: text(r.kind),
      excerpt: text(r.excerpt),
      comment: text(r.comment),
    };
    optional(s, "color", r.color, text);
    Object.assign(s, {
      createdAt: num(r.created_at),
      likes: num(r.likes),
      liked: flag(r.liked),
      mine: flag(r.mine),
      seed: flag(r.seed),
      comments: jsonList(r.comments) as PlazaComment[],
      updatedAt: num(r.updated_at),
      syncVersion: num(r.sync_version),
    });
    return s as unknown as PlazaShare;
  },
  write: (s) => [
    wText(s.id), wText(s.author), wText(s.avatarColor), wText(s.bookTitle), wText(s.bookAuthor), wText(s.kind),
    wText(s.excerpt), wText(s.comment), wOpt(s.color), wNum(s.createdAt), wNum(s.likes), wFlag(s.liked),
    wFlag(s.mine), wFlag(s.seed), JSON.stringify(s.comments ?? []), stampTime(s.updatedAt, s.createdAt),
    wNum(s.syncVersion),
  ],
};

export const cardsCodec: TableCodec<ReviewCard> = {
  name: "cards",
  table: "review_cards",
  columns: ["id", "book_id", "kind", "front", "back", "hint", "source", "chapter", "block_idx", "tags", "origin", "confidence", "suspended", "created_at", "updated_at", "due_at", "interval_days", "ease", "reps", "lapses", "last_reviewed_at", "sync_version"],
  read(r) {
    const c: Out = {
      id: text(r.id),
      bookId: text(r.book_id),
      kind: r.kind === "cloze" ? "cloze" : "qa",
      front: text(r.front),
      back: text(r.back),
    };
    nonEmpty(c, "hint", r.hint);
    nonEmpty(c, "source", r.source);
    nonEmpty(c, "chapter", r.chapter);
    optional(c, "blockIdx", r.block_idx, num);
    c.tags = jsonList(r.tags).map(String);
    c.origin = r.origin === "manual" || r.origin === "ai" ? r.origin : "auto";
    optional(c, "confidence", r.confidence, num);
    if (flag(r.suspended)) c.suspended = true;
    Object.assign(c, {
      createdAt: num(r.created_at),
      updatedAt: num(r.updated_at),
      dueAt: num(r.due_at),
      intervalDays: num(r.interval_days),
      ease: isNull(r.ease) ? 2.5 : num(r.ease),
      reps: num(r.reps),
      lapses: num(r.lapses),
    });
    optional(c, "lastReviewedAt", r.last_reviewed_at, num);
    c.syncVersion = num(r.sync_version);
    return c as unknown as ReviewCard;
  },
  write: (c) => [
    wText(c.id), wText(c.bookId), wText(c.kind), wText(c.front), wText(c.back), wOpt(c.hint), wOpt(c.source),
    wOpt(c.chapter), wOpt(c.blockIdx), JSON.stringify(c.tags ?? []), c.origin ? wText(c.origin) : "auto",
    wOpt(c.confidence), wFlag(c.suspended), wNum(c.createdAt), stampTime(c.updatedAt, c.createdAt), wNum(c.dueAt),
    wNum(c.intervalDays), typeof c.ease === "number" && Number.isFinite(c.ease) ? c.ease : 2.5, wNum(c.reps),
    wNum(c.lapses), wOpt(c.lastReviewedAt), wNum(c.syncVersion),
  ],
};

export const sessionsCodec: TableCodec<ReadingSession> = {
  name: "sessions",
  table: "reading_sessions",
  columns: ["book_id", "started_at", "duration_sec"],
  read: (r) => ({ bookId: text(r.book_id), startedAt: num(r.started_at), durationSec: num(r.duration_sec) }),
  write: (s) => [wText(s.bookId), wNum(s.startedAt), wNum(s.durationSec)],
};

/** The tables the flush writes from cached lists, by dirty name; each one's first column is its key. */
export const LIST_CODECS = {
  books: booksCodec,
  progress: progressCodec,
  bookmarks: bookmarksCodec,
  marks: marksCodec,
  shares: sharesCodec,
  cards: cardsCodec,
} as const;
