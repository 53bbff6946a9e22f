// The whole library's records in one JSON file, and merging such a file back: the backup wins where both
// hold a record, nothing of the current library that the backup lacks is removed (except marks and
// bookmarks of books no longer on the shelf), and nothing is written before the whole file was checked.
import type { BookMeta, Bookmark, Mark, PlazaShare, ProgressRecord, ReaderSettings, ReadingSession, Repo, ReviewCard } from "../../store";
import { isFilesystemPath } from "../../store/files/paths";
import { BackupFormatError, checkedRecords, checkedSettings, safeCover } from "./validate";

export interface BackupData {
  books: BookMeta[];
  progress: ProgressRecord[];
  bookmarks: Bookmark[];
  marks: Mark[];
  settings: ReaderSettings;
  shares: PlazaShare[];
  cards: ReviewCard[];
  readingSessions: ReadingSession[];
}

export interface BackupRecord {
  app: "Quillmar";
  format: number;
  exportedAt: number;
  appVersion: string;
  data: BackupData;
}

export const BACKUP_FORMAT = 1;
export const BACKUP_APP_VERSION = "0.1.0";
export const INVALID_BACKUP = "无效的备份文件（app/format/data 不匹配）";

export type BackupRepo = Pick<
  Repo,
  | "listBooks" | "listProgress" | "listBookmarks" | "listMarks" | "getSettings" | "listShares" | "listCards" | "listReadingSessions"
  | "saveBooks" | "setProgress" | "setBookmarks" | "saveMarks" | "setSettings" | "saveShares" | "upsertCards" | "addReadingSession"
>;

/** Book id, "@", start time in ms: one reading session. */
export const sessionKey = (s: Pick<ReadingSession, "bookId" | "startedAt">) => `${s.bookId}@${s.startedAt}`;

export function collectBackupData(repo: BackupRepo): BackupData {
  const books = repo.listBooks();
  return {
    books,
    progress: [...repo.listProgress()],
    bookmarks: books.flatMap((b) => repo.listBookmarks(b.id)),
    marks: books.flatMap((b) => repo.listMarks(b.id)),
    settings: repo.getSettings(),
    shares: repo.listShares(),
    cards: repo.listCards(),
    readingSessions: [...repo.listReadingSessions()],
  };
}

export function makeBackup(data: BackupData, now = Date.now()): BackupRecord {
  return { app: "Quillmar", format: BACKUP_FORMAT, exportedAt: now, appVersion: BACKUP_APP_VERSION, data };
}

export function createBackup(repo: BackupRepo): BackupRecord {
  return makeBackup(collectBackupData(repo));
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

export function isValidBackup(value: unknown): value is BackupRecord {
  if (!isObject(value) || value.app !== "Quillmar" || typeof value.format !== "number") return false;
  const data = value.data;
  return (
    isObject(data) && Array.isArray(data.books) && Array.isArray(data.marks) && Array.isArray(data.bookmarks) && isObject(data.settings)
  );
}

/** The current list in its order, backup records replacing theirs in place, new ones after in backup order. */
function mergeByKey<T>(current: readonly T[], incoming: readonly T[], key: (r: T) => string): T[] {
  const out = [...current];
  const at = new Map(out.map((r, i) => [key(r), i]));
  for (const r of incoming) {
    const i = at.get(key(r));
    if (i !== undefined) out[i] = r;
    else at.set(key(r), out.push(r) - 1);
  }
  return out;
}

/**
 * A restored book may point at a file on disk only where the library already does: a path from someone
 * else's backup is not this machine's file and is not trusted. Such a book looks for its stored copy by id.
 */
function restoredBook(book: BookMeta, current: Map<string, BookMeta>): BookMeta {
  const sourceRef = book.sourceRef ?? "";
  const trusted = !isFilesystemPath(sourceRef) || current.get(book.id)?.sourceRef === sourceRef;
  return { ...book, sourceRef: trusted ? sourceRef : book.id, cover: safeCover(book.cover) };
}

/** The merged collections; throws (before anything is written) when a record does not fit. */
export function mergeBackup(current: BackupData, backup: BackupRecord): BackupData {
  const data = backup.data as unknown as Record<string, unknown>;
  const currentBooks = new Map(current.books.map((b) => [b.id, b]));
  const books = checkedRecords(data, "books").map((b) => restoredBook(b, currentBooks));
  const progress = checkedRecords(data, "progress");
  const bookmarks = checkedRecords(data, "bookmarks");
  const marks = checkedRecords(data, "marks");
  const settings = checkedSettings(data.settings);
  const shares = checkedRecords(data, "shares");
  const cards = checkedRecords(data, "cards");
  const sessions = checkedRecords(data, "readingSessions");
  const byId = (r: { id: string }) => r.id;
  const seen = new Set(current.readingSessions.map(sessionKey));
  const readingSessions = [...current.readingSessions];
  for (const s of sessions) {
    if (seen.has(sessionKey(s))) continue;
    seen.add(sessionKey(s));
    readingSessions.push(s);
  }
  return {
    books: mergeByKey(current.books, books, byId),
    progress: mergeByKey(current.progress, progress, (p) => p.bookId),
    bookmarks: mergeByKey(current.bookmarks, bookmarks, byId),
    marks: mergeByKey(current.marks, marks, byId),
    settings,
    shares: mergeByKey(current.shares, shares, byId),
    cards: mergeByKey(current.cards, cards, byId),
    readingSessions,
  };
}

/** Checks, merges and writes a parsed backup file; throws with a message for the user. */
export function restoreBackup(repo: BackupRepo, value: unknown): void {
  if (!isValidBackup(value)) throw new BackupFormatError(INVALID_BACKUP);
  const current = collectBackupData(repo);
  const merged = mergeBackup(current, value);
  repo.saveBooks(merged.books);
  for (const p of merged.progress) repo.setProgress(p);
  repo.setBookmarks(merged.bookmarks);
  repo.saveMarks(merged.marks);
  repo.setSettings(merged.settings);
  repo.saveShares(merged.shares);
  repo.upsertCards(merged.cards);
  const stored = new Set(current.readingSessions.map(sessionKey));
  for (const s of merged.readingSessions) if (!stored.has(sessionKey(s))) repo.addReadingSession(s);
}

/** The backup's file name: the UTC date of the moment. */
export function backupFileName(now = Date.now()): string {
  return `quillmar-backup-${new Date(now).toISOString().slice(0, 10)}.json`;
}
