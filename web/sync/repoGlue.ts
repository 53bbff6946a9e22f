// Between the sync engine and the repository: the local records as sync records, and remote winners
// written back. While remote records are written the applying flag is up, so the repository's change hook
// does not queue them again.
import { findFormat, type BookFormat } from "../formats/registry";
import type { BookMeta, Bookmark, Mark, ProgressRecord, ReaderSettings, Repo } from "../store";
import { isBookFingerprint } from "./bookIdentity";
import { readJsonValue, type SyncKeyValueStore } from "./kvStore";
import { SYNC_KEYS } from "./keys";
import { bookSyncHash, makeSyncRecord, type SyncRecord } from "./records";

export type SyncRepo = Pick<
  Repo,
  | "listBooks"
  | "saveBooks"
  | "listProgress"
  | "getProgress"
  | "replaceProgress"
  | "listMarksAll"
  | "saveMarks"
  | "listBookmarks"
  | "listBookmarksAll"
  | "setBookmarks"
  | "getSettings"
  | "setSettings"
  | "notifyDataChanged"
>;

export interface RepoGlue {
  readLocal(): SyncRecord[];
  applyRemote(records: readonly SyncRecord[]): void;
  /** True while remote records are being written. */
  applying(): boolean;
  /** The fingerprint of a listed book, else "unknown". */
  bookHashOf(bookId: string): string;
}

export function bookFingerprint(book: Pick<BookMeta, "title" | "format" | "size">): string {
  return bookSyncHash(book.title, book.format, book.size);
}

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === "object" && !Array.isArray(v);
const text = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);
const num = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
const timeOf = (r: { updatedAt?: number; createdAt?: number }) => r.updatedAt ?? r.createdAt;

/** The record set of a book: the reduced copy that travels. */
function bookPayload(b: BookMeta) {
  return { id: b.id, title: b.title, author: b.author, format: b.format, size: b.size, pageCount: b.pageCount, addedAt: b.addedAt, lastReadAt: b.lastReadAt };
}

/** The local records as sync records: books, progress, each listed book's marks and bookmarks, settings. */
export function readLocalSyncRecords(repo: SyncRepo, deviceId: string, now: number): SyncRecord[] {
  const books = repo.listBooks();
  const hashes = new Map(books.map((b) => [b.id, bookFingerprint(b)]));
  const make = (type: SyncRecord["type"], id: string, hash: string, payload: unknown, at: number | null | undefined) =>
    makeSyncRecord(type, id, hash, payload, deviceId, typeof at === "number" && Number.isFinite(at) ? at : now);
  const out: SyncRecord[] = [];
  for (const b of books) out.push(make("book", b.id, hashes.get(b.id)!, bookPayload(b), b.lastReadAt ?? b.addedAt));
  for (const p of repo.listProgress()) out.push(make("progress", p.bookId, hashes.get(p.bookId) ?? "unknown", p, p.updatedAt));
  const marks = repo.listMarksAll();
  for (const b of books) {
    const hash = hashes.get(b.id)!;
    for (const m of marks) if (m.bookId === b.id) out.push(make("highlight", m.id, hash, m, timeOf(m)));
    for (const bm of repo.listBookmarks(b.id)) out.push(make("bookmark", bm.id, hash, bm, timeOf(bm)));
  }
  const settings = repo.getSettings();
  out.push(make("setting", "global", "global", settings, settings.updatedAt ?? 0));
  return out;
}

/**
 * Book ids of other devices whose records arrived before this device had the book: id → fingerprint.
 * Such records are kept under the other device's id and moved to the local book once one with that
 * fingerprint is listed.
 */
const ALIASES_KEY = SYNC_KEYS.bookAliases;

function readAliases(kv: SyncKeyValueStore): Record<string, string> {
  const v = readJsonValue(kv, ALIASES_KEY);
  return isObject(v) ? (Object.fromEntries(Object.entries(v).filter(([, h]) => typeof h === "string")) as Record<string, string>) : {};
}

export function createRepoGlue(repo: SyncRepo, kv: SyncKeyValueStore, deviceId: () => string, now: () => number): RepoGlue {
  let applying = false;

  const localBooks = () => {
    const books = repo.listBooks();
    return { books, byId: new Map(books.map((b) => [b.id, b])), byHash: new Map(books.map((b) => [bookFingerprint(b), b])) };
  };

  /** The local id for a record's book: the same id when listed, else the listed book with its fingerprint. */
  const placeBook = (lib: ReturnType<typeof localBooks>, bookId: string, bookHash: string, aliases: Record<string, string>) => {
    if (lib.byId.has(bookId)) return bookId;
    const local = isBookFingerprint(bookHash) ? lib.byHash.get(bookHash) : undefined;
    if (local) return local.id;
    if (isBookFingerprint(bookHash)) aliases[bookId] = bookHash;
    return bookId;
  };

  /** Moves marks, bookmarks and progress kept under another device's book id to the local book, once listed. */
  const placeWaiting = (lib: ReturnType<typeof localBooks>, aliases: Record<string, string>): boolean => {
    const moves = new Map<string, string>();
    for (const [foreign, hash] of Object.entries(aliases)) {
      const local = lib.byHash.get(hash);
      if (lib.byId.has(foreign)) delete aliases[foreign];
      else if (local) {
        moves.set(foreign, local.id);
        delete aliases[foreign];
      }
    }
    if (moves.size === 0) return false;
    const move = <T extends { bookId: string }>(r: T): T => (moves.has(r.bookId) ? { ...r, bookId: moves.get(r.bookId)! } : r);
    repo.saveMarks(repo.listMarksAll().map(move));
    repo.setBookmarks(repo.listBookmarksAll().map(move));
    const progress = repo.listProgress();
    const next = progress.filter((p) => !moves.has(p.bookId));
    for (const p of progress) {
      if (!moves.has(p.bookId)) continue;
      const m = move(p);
      const i = next.findIndex((x) => x.bookId === m.bookId);
      if (i < 0) next.push(m);
      else if (m.page > next[i].page) next[i] = m;
    }
    repo.replaceProgress(next);
    return true;
  };

  const withApplying = <T>(work: () => T): T => {
    applying = true;
    try {
      return work();
    } finally {
      applying = false;
    }
  };

  function applyRemote(records: readonly SyncRecord[]): void {
    if (records.length === 0) return;
    withApplying(() => {
      const lib = localBooks();
      const aliases = readAliases(kv);
      const aliasesBefore = JSON.stringify(aliases);
      let books: BookMeta[] = lib.books;
      let booksChanged = false;
      let marks: Mark[] | null = null;
      let bookmarks: Bookmark[] | null = null;
      let progress: ProgressRecord[] | null = null;
      let changed = false;
      const getMarks = () => (marks ??= repo.listMarksAll());
      const getBookmarks = () => (bookmarks ??= repo.listBookmarksAll());
      const getProgress = () => (progress ??= [...repo.listProgress()]);

      for (const r of records) {
        const p = r.payload;
        if (r.deleted) {
          if (r.type === "highlight" || r.type === "note") {
            const list = getMarks();
            if (list.some((m) => m.id === r.entityId)) (marks = list.filter((m) => m.id !== r.entityId)), (changed = true);
          } else if (r.type === "bookmark") {
            const list = getBookmarks();
            if (list.some((b) => b.id === r.entityId)) (bookmarks = list.filter((b) => b.id !== r.entityId)), (changed = true);
          }
          continue;
        }
        if (!isObject(p)) continue;
        switch (r.type) {
          case "book": {
            const id = text(p.id);
            if (!id) break;
            const local = books.find((b) => b.id === id) ?? (isBookFingerprint(r.bookHash) ? books.find((b) => bookFingerprint(b) === r.bookHash) : undefined);
            if (local) {
              const next = { ...local };
              const title = text(p.title);
              const author = text(p.author);
              const pageCount = num(p.pageCount);
              const lastReadAt = num(p.lastReadAt);
              if (title && title !== local.title) next.title = title;
              if (author && author !== local.author) next.author = author;
              if (pageCount && pageCount !== local.pageCount) next.pageCount = pageCount;
              if (lastReadAt !== undefined && lastReadAt > (local.lastReadAt ?? 0)) next.lastReadAt = lastReadAt;
              if (JSON.stringify(next) !== JSON.stringify(local)) {
                books = books.map((b) => (b === local ? next : b));
                booksChanged = true;
              }
            } else {
              const format = text(p.format);
              books = [
                ...books,
                {
                  id,
                  title: text(p.title) || "未命名",
                  author: text(p.author) ?? "",
                  format: (format && findFormat(format) ? format : "txt") as BookFormat,
                  size: num(p.size) ?? 0,
                  pageCount: num(p.pageCount) ?? 0,
                  cover: null,
                  addedAt: num(p.addedAt) ?? now(),
                  lastReadAt: num(p.lastReadAt) ?? 0,
                  sourceRef: "",
                },
              ];
              booksChanged = true;
            }
            break;
          }
          case "progress": {
            const remoteBook = text(p.bookId);
            if (!remoteBook) break;
            const bookId = placeBook(lib, remoteBook, r.bookHash, aliases);
            const incoming = { ...(p as unknown as ProgressRecord), bookId, updatedAt: num(p.updatedAt) ?? r.updatedAt };
            const list = getProgress();
            const mine = list.find((x) => x.bookId === bookId);
            const further = !mine || incoming.page > mine.page || (incoming.page === mine.page && incoming.ratio > mine.ratio + 1e-6);
            if (further && typeof incoming.page === "number") {
              progress = [...list.filter((x) => x.bookId !== bookId), incoming];
              changed = true;
            }
            break;
          }
          case "highlight":
          case "note": {
            const id = text(p.id);
            const remoteBook = text(p.bookId);
            if (!id || !remoteBook) break;
            const incoming = { ...(p as unknown as Mark), bookId: placeBook(lib, remoteBook, r.bookHash, aliases) };
            const list = getMarks();
            const mine = list.find((m) => m.id === id);
            if (!mine) marks = [...list, incoming];
            else if ((timeOf(incoming) ?? 0) > (timeOf(mine) ?? 0)) marks = list.map((m) => (m.id === id ? incoming : m));
            else break;
            changed = true;
            break;
          }
          case "bookmark": {
            const id = text(p.id);
            const remoteBook = text(p.bookId);
            if (!id || !remoteBook) break;
            const bookId = placeBook(lib, remoteBook, r.bookHash, aliases);
            const list = getBookmarks();
            if (list.some((b) => b.id === id && b.bookId === bookId)) break;
            bookmarks = [...list.filter((b) => b.id !== id), { ...(p as unknown as Bookmark), bookId }];
            changed = true;
            break;
          }
          case "setting":
            if (num(p.fontSize) === undefined) break;
            repo.setSettings({ ...repo.getSettings(), ...(p as unknown as ReaderSettings) }, r.updatedAt);
            changed = true;
            break;
        }
      }
      if (marks) repo.saveMarks(marks);
      if (bookmarks) repo.setBookmarks(bookmarks);
      if (progress) repo.replaceProgress(progress);
      if (booksChanged) repo.saveBooks(books);
      if (booksChanged && placeWaiting(localBooks(), aliases)) changed = true;
      if (JSON.stringify(aliases) !== aliasesBefore) kv.set(ALIASES_KEY, JSON.stringify(aliases));
      if (changed || booksChanged) repo.notifyDataChanged();
    });
  }

  return {
    readLocal() {
      const aliases = readAliases(kv);
      if (Object.keys(aliases).length > 0) {
        const before = JSON.stringify(aliases);
        if (withApplying(() => placeWaiting(localBooks(), aliases))) repo.notifyDataChanged();
        if (JSON.stringify(aliases) !== before) kv.set(ALIASES_KEY, JSON.stringify(aliases));
      }
      return readLocalSyncRecords(repo, deviceId(), now());
    },
    applyRemote,
    applying: () => applying,
    bookHashOf(bookId) {
      const b = repo.listBooks().find((x) => x.id === bookId);
      return b ? bookFingerprint(b) : "unknown";
    },
  };
}
