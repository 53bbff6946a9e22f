// The repository: synchronous reads from the cache; writes change the cache, mark the table dirty (the
// flush writes it out shortly after) and tell the change hook where the table below says so.
import { DEFAULT_FONT_FAMILY, FORMER_DEFAULT_FONT_FAMILY, READER_SETTINGS_DEFAULTS } from "./records";
import type { BookMeta, Bookmark, Mark, PlazaShare, ProgressRecord, ReaderSettings, ReadingSession, ReviewCard } from "./records";
import { FLIP_DIRECTION_KEY, RECORD_KEYS, readText, writeJson, writeText } from "./localKeys";
import { insertSql, sessionsCodec } from "./rows";
import { forgetRows, markDirty, markEdited, schedulePersist, rewriteTable } from "./flush";
import { notifyDataChanged, type ChangeKind, type DirtyTable, type ListTable, type RepoChangeHook, type StoreState } from "./state";
import type { TableEdit } from "./tableEdits";

interface Stamped {
  updatedAt?: number;
  syncVersion?: number;
}

/** In development the live cache lists handed out are frozen, so a caller that changes one fails loudly. */
const live = <T>(list: T[]): readonly T[] => (import.meta.env?.DEV ? Object.freeze(list) : list);

const byCreatedAt = (a: { createdAt: number }, b: { createdAt: number }) => a.createdAt - b.createdAt;

export function createRepo(s: StoreState) {
  const now = () => s.deps.now();
  const stamp = <T extends Stamped>(record: T, at?: number): T => ({
    ...record,
    updatedAt: at ?? now(),
    syncVersion: (record.syncVersion ?? 0) + 1,
  });
  const dirty = (table: DirtyTable) => markDirty(s, table);
  /** A table replaced by the caller's list, whose records may be cached ones changed in place. */
  const replaced = (table: DirtyTable) => {
    forgetRows(s, table);
    markDirty(s, table);
  };
  const hook = (kind: ChangeKind, id: string, record: unknown) => {
    try {
      s.changeHook?.(kind, id, record);
    } catch {
      // the write has already taken effect
    }
  };
  /** The repository's own writes to a table, which the flush writes without comparing the table. */
  const edited = (table: ListTable, ...edits: TableEdit[]) => markEdited(s, table, ...edits);
  /** Replaces the record with the same id in place, or adds it (first or last); the edit says which. */
  const upsertById = <T extends { id: string }>(list: T[], record: T, where: "first" | "last"): [T[], TableEdit] => {
    const i = list.findIndex((r) => r.id === record.id);
    if (i >= 0) return [list.map((r, j) => (j === i ? record : r)), { put: record, at: "same", existed: true }];
    return [where === "first" ? [record, ...list] : [...list, record], { put: record, at: where, existed: false }];
  };
  const withoutId = <T extends { id: string }>(list: T[], id: string) => list.filter((r) => r.id !== id);
  const removal = (id: string): TableEdit => ({ remove: String(id) });

  return {
    // ---- books
    listBooks(): BookMeta[] {
      return [...s.cache.books].sort(
        (a, b) => (b.lastReadAt ?? 0) - (a.lastReadAt ?? 0) || (b.addedAt ?? 0) - (a.addedAt ?? 0),
      );
    },
    saveBooks(list: BookMeta[]): void {
      s.cache.books = [...list];
      replaced("books");
    },
    upsertBook(book: BookMeta): BookMeta[] {
      [s.cache.books] = upsertById(s.cache.books, stamp(book), "first");
      dirty("books");
      return this.listBooks();
    },
    removeBook(id: string): void {
      s.cache.books = withoutId(s.cache.books, id);
      dirty("books");
    },

    // ---- progress
    /** The cache's own list: callers must not change it. */
    listProgress(): readonly ProgressRecord[] {
      return live(s.cache.progress);
    },
    getProgress(bookId: string): ProgressRecord | undefined {
      return s.cache.progress.find((p) => p.bookId === bookId);
    },
    setProgress(record: ProgressRecord, at?: number): void {
      const t = now();
      const stored: ProgressRecord = {
        ...record,
        updatedAt: at ?? t,
        createdAt: record.createdAt ?? record.updatedAt ?? t,
        syncVersion: (record.syncVersion ?? 0) + 1,
      };
      const kept = s.cache.progress.filter((p) => p.bookId !== record.bookId);
      const existed = kept.length < s.cache.progress.length;
      s.cache.progress = [...kept, stored];
      edited("progress", { put: stored, at: "last", existed });
      hook("progress", record.bookId, stored);
    },
    /** Writes progress at once (the reader calls it when a book closes or the page hides). */
    async flushProgressNow(): Promise<void> {
      if (!s.db) {
        writeJson(s.deps.storage, RECORD_KEYS.progress, s.cache.progress);
        return;
      }
      await s.lock.run(() => {
        if (!s.db) return;
        s.dirty.delete("progress");
        try {
          rewriteTable(s, "progress");
        } catch (e) {
          s.dirty.add("progress");
          s.deps.log.error("[repo] flush of progress failed", e);
        }
      });
      schedulePersist(s);
    },

    /** Replaces the whole progress table as given, without stamping or hook (storage maintenance). */
    replaceProgress(list: ProgressRecord[]): void {
      s.cache.progress = [...list];
      replaced("progress");
    },

    // ---- bookmarks
    listBookmarks(bookId: string): Bookmark[] {
      return s.cache.bookmarks.filter((b) => b.bookId === bookId);
    },
    /** Every book's bookmarks in stored order (a copy). */
    listBookmarksAll(): Bookmark[] {
      return [...s.cache.bookmarks];
    },
    countBookmarks(): number {
      return s.cache.bookmarks.length;
    },
    /** Replaces the whole bookmark table (every book's bookmarks). */
    setBookmarks(list: Bookmark[]): void {
      s.cache.bookmarks = [...list];
      replaced("bookmarks");
      for (const b of list) hook("bookmark", b.id, b);
    },

    // ---- marks
    listMarks(bookId: string): Mark[] {
      return s.cache.marks.filter((m) => m.bookId === bookId).sort(byCreatedAt);
    },
    countMarks(): number {
      return s.cache.marks.length;
    },
    listMarksAll(): Mark[] {
      return [...s.cache.marks].sort(byCreatedAt);
    },
    /** Replaces the whole mark table (every book's marks). */
    saveMarks(list: Mark[]): void {
      s.cache.marks = [...list];
      replaced("marks");
    },
    getMark(id: string): Mark | undefined {
      return s.cache.marks.find((m) => m.id === id);
    },
    /**
     * Stores a mark with its own `updatedAt` (else its `createdAt`) and `syncVersion` (else 1). A mark with
     * the same id is replaced in place; a replacement that brings no version of its own is an edit of the
     * stored one: its version goes one above the stored one and `updatedAt` to now, so sync sees the change.
     */
    addMark(mark: Mark): void {
      const prev = s.cache.marks.find((m) => m.id === mark.id);
      const stored: Mark =
        prev && mark.syncVersion === undefined
          ? { ...mark, updatedAt: mark.updatedAt ?? now(), syncVersion: (prev.syncVersion ?? 0) + 1 }
          : { ...mark, updatedAt: mark.updatedAt ?? mark.createdAt, syncVersion: mark.syncVersion ?? 1 };
      const [marks, edit] = upsertById(s.cache.marks, stored, "last");
      s.cache.marks = marks;
      edited("marks", edit);
      hook("highlight", stored.id, stored);
    },
    updateMark(id: string, patch: Partial<Mark>, at?: number): void {
      let updated: Mark | undefined;
      s.cache.marks = s.cache.marks.map((m) => (m.id === id ? (updated = stamp({ ...m, ...patch, id }, at)) : m));
      if (updated) edited("marks", { put: updated, at: "same", existed: true });
      if (updated) hook("highlight", id, updated);
    },
    removeMark(id: string): void {
      s.cache.marks = withoutId(s.cache.marks, id);
      edited("marks", removal(id));
    },

    // ---- settings
    getSettings(): ReaderSettings {
      const out: ReaderSettings = { ...READER_SETTINGS_DEFAULTS, ...s.cache.settings };
      if (out.fontFamily === FORMER_DEFAULT_FONT_FAMILY) out.fontFamily = DEFAULT_FONT_FAMILY;
      // the settings row has no column for the turn direction: the last choice is kept beside it
      const direction = readText(s.deps.storage, FLIP_DIRECTION_KEY);
      if (direction === "h" || direction === "v") out.flipDirection = direction;
      return out;
    },
    /** Stores a complete settings record. */
    setSettings(settings: ReaderSettings, at?: number): void {
      s.cache.settings = stamp(settings, at);
      if (settings.flipDirection === "h" || settings.flipDirection === "v") writeText(s.deps.storage, FLIP_DIRECTION_KEY, settings.flipDirection);
      dirty("settings");
      hook("setting", "global", s.cache.settings);
    },

    // ---- share-plaza cards
    listShares(): PlazaShare[] {
      return [...s.cache.shares].sort((a, b) => b.createdAt - a.createdAt);
    },
    saveShares(list: PlazaShare[]): void {
      s.cache.shares = [...list];
      replaced("shares");
    },
    addShare(share: PlazaShare): void {
      const stored = stamp(share);
      const kept = withoutId(s.cache.shares, share.id);
      const existed = kept.length < s.cache.shares.length;
      s.cache.shares = [stored, ...kept];
      edited("shares", { put: stored, at: "first", existed });
    },
    updateShare(share: PlazaShare): void {
      const stored = stamp(share);
      let found = false;
      s.cache.shares = s.cache.shares.map((x) => (x.id === share.id ? ((found = true), stored) : x));
      if (found) edited("shares", { put: stored, at: "same", existed: true });
    },
    removeShare(id: string): void {
      s.cache.shares = withoutId(s.cache.shares, id);
      edited("shares", removal(id));
    },

    // ---- reading sessions
    /** The cache's own list: callers must not change it. */
    listReadingSessions(): readonly ReadingSession[] {
      return live(s.cache.readingSessions);
    },
    addReadingSession(session: ReadingSession): void {
      s.cache.readingSessions = [...s.cache.readingSessions, session];
      if (!s.db) {
        writeJson(s.deps.storage, RECORD_KEYS.sessions, s.cache.readingSessions);
        return;
      }
      try {
        s.db.exec(insertSql(sessionsCodec), sessionsCodec.write(session));
        schedulePersist(s);
      } catch (e) {
        s.deps.log.error("[repo] persist reading session failed", e);
      }
    },

    // ---- review cards
    listCards(bookId?: string): ReviewCard[] {
      return bookId === undefined ? [...s.cache.cards] : s.cache.cards.filter((c) => c.bookId === bookId);
    },
    listCardsSorted(): ReviewCard[] {
      return [...s.cache.cards].sort((a, b) => a.dueAt - b.dueAt);
    },
    upsertCard(card: ReviewCard): ReviewCard {
      const stored = stamp(card);
      const [cards, edit] = upsertById(s.cache.cards, stored, "last");
      s.cache.cards = cards;
      edited("cards", edit);
      return stored;
    },
    /** Merges by id without stamping: known ids are replaced in place, the others appended in order. */
    upsertCards(list: ReviewCard[]): void {
      const cards = [...s.cache.cards];
      const index = new Map(cards.map((c, i) => [c.id, i]));
      for (const c of list) {
        const i = index.get(c.id);
        if (i !== undefined) cards[i] = c;
        else index.set(c.id, cards.push(c) - 1);
      }
      s.cache.cards = cards;
      replaced("cards");
    },
    /** Replaces the whole card table as given, without stamping (storage maintenance). */
    replaceCards(list: ReviewCard[]): void {
      s.cache.cards = [...list];
      replaced("cards");
    },
    removeCard(id: string): void {
      s.cache.cards = withoutId(s.cache.cards, id);
      edited("cards", removal(id));
    },
    pruneCards(bookId: string, keepIds: Iterable<string>): number {
      const keep = new Set(keepIds);
      const before = s.cache.cards.length;
      const kept = s.cache.cards.filter((c) => c.bookId !== bookId || keep.has(c.id));
      const removed = before - kept.length;
      if (removed > 0) {
        const gone = s.cache.cards.filter((c) => c.bookId === bookId && !keep.has(c.id));
        s.cache.cards = kept;
        edited("cards", ...gone.map((c) => removal(c.id)));
      }
      return removed;
    },
    removeCardsByBook(bookId: string): void {
      const gone = s.cache.cards.filter((c) => c.bookId === bookId);
      s.cache.cards = s.cache.cards.filter((c) => c.bookId !== bookId);
      edited("cards", ...gone.map((c) => removal(c.id)));
    },

    // ---- notification
    notifyDataChanged(): void {
      notifyDataChanged(s);
    },
    setRepoChangeHook(fn: RepoChangeHook | null): void {
      s.changeHook = fn;
    },
    setDataChangedListener(fn: (() => void) | null): void {
      s.dataListener = fn;
    },
  };
}

export type Repo = ReturnType<typeof createRepo>;
