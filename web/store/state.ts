// The store's state: the open database (or none: local-storage mode), the account space, the record cache,
// dirty tables and timers. One instance serves the page; tests make their own.
import { AsyncLock } from "./asyncLock";
import { CoverStore, type CoverRecord } from "./coverStore";
import { startFoldWorker } from "./foldWorker";
import { DbImageStore } from "./imageStore";
import { defaultStorage, type StorageLike } from "./localKeys";
import type { EngineLoader, MainSqlite } from "./mainSqlite";
import type { BookMeta, Bookmark, Mark, PlazaShare, ProgressRecord, ReaderSettings, ReadingSession, ReviewCard } from "./records";
import { READER_SETTINGS_DEFAULTS } from "./records";
import type { RowValues, WrittenTable } from "./tableDiff";
import type { TableEdit } from "./tableEdits";

export type DirtyTable = "books" | "progress" | "bookmarks" | "marks" | "settings" | "shares" | "cards";
export type ListTable = Exclude<DirtyTable, "settings">;

export interface RepoCache {
  books: BookMeta[];
  progress: ProgressRecord[];
  bookmarks: Bookmark[];
  marks: Mark[];
  settings: ReaderSettings;
  shares: PlazaShare[];
  readingSessions: ReadingSession[];
  cards: ReviewCard[];
}

export type ChangeKind = "progress" | "bookmark" | "highlight" | "setting";
export type RepoChangeHook = (kind: ChangeKind, id: string, record: unknown) => void;

export interface StoreDeps {
  loadEngine: EngineLoader;
  images: DbImageStore;
  /** Where book covers are kept, out of the database image. */
  covers: CoverStore;
  storage: StorageLike | null;
  now: () => number;
  log: Pick<Console, "log" | "warn" | "error">;
  /** Folds a space's change records into a new base, away from the page's main thread; absent: never. */
  compact?: (key: string) => void;
  /** Where the hide handlers listen; absent outside a page. */
  page?: { window: EventTarget; document: EventTarget & { visibilityState: string } };
}

export const FLUSH_DELAY_MS = 150;
export const PERSIST_DEBOUNCE_MS = 500;

/** The covers of the open space's books as the cover store holds them. */
export interface CoverState {
  /** Book id -> the record stored for it. */
  stored: Map<string, CoverRecord>;
  /** Book id -> a reference whose record could not be read: the row keeps it while the book shows no cover. */
  unread: Map<string, string>;
  /** References whose record could not be written in this page life: those covers stay in their rows. */
  failed: Set<string>;
}

export interface StoreState {
  deps: StoreDeps;
  db: MainSqlite | null;
  /** Current account space; null is the local space. */
  space: string | null;
  cache: RepoCache;
  covers: CoverState;
  /** Set when covers were moved out of the image: once saved, the image is folded (and shrunk) in the worker. */
  compactAfterSave: boolean;
  dirty: Set<DirtyTable>;
  /**
   * The repository's writes to each dirty list table since its last write, when they are all it changed;
   * null or absent while dirty: changed otherwise (the flush compares the table whole).
   */
  edits: Partial<Record<ListTable, TableEdit[] | null>>;
  /** What each list table held after its last write or load; null or absent: unknown (write it whole). */
  written: Partial<Record<ListTable, WrittenTable | null>>;
  /**
   * Each cached record's row as last written, by record object, so that a flush converts only the records
   * that are new objects. The repository's own writes always make new objects; a table replaced by a caller's
   * list (whose records may have been changed in place) loses its rows here.
   */
  rowsOf: Partial<Record<ListTable, WeakMap<object, RowValues>>>;
  flushTimer: ReturnType<typeof setTimeout> | null;
  flushing: Promise<void> | null;
  flushAgain: boolean;
  persistTimer: ReturnType<typeof setTimeout> | null;
  /** Every operation on the database handle runs through this lock. */
  lock: AsyncLock;
  /** True while a space switch or adoption holds the lock: the cache and the handle may name different spaces. */
  switching: boolean;
  changeHook: RepoChangeHook | null;
  dataListener: (() => void) | null;
  initPromise: Promise<void> | null;
  hideHandlersInstalled: boolean;
}

export function emptyCache(): RepoCache {
  return {
    books: [],
    progress: [],
    bookmarks: [],
    marks: [],
    settings: { ...READER_SETTINGS_DEFAULTS },
    shares: [],
    readingSessions: [],
    cards: [],
  };
}

/** Compaction in a worker, made on first use; a page that cannot start one keeps its records. */
function workerCompactor(log: Pick<Console, "warn">): (key: string) => void {
  let worker: Worker | null = null;
  return (key) => {
    try {
      if (!worker) {
        worker = startFoldWorker();
        worker.onmessage = (e: MessageEvent<{ ok: boolean; error?: string }>) => {
          if (!e.data.ok) log.warn("[repo] folding saved changes failed", e.data.error);
        };
      }
      worker.postMessage(key);
    } catch (e) {
      log.warn("[repo] folding saved changes failed", e);
    }
  };
}

export function browserDeps(loadEngine: EngineLoader): StoreDeps {
  const hasPage = typeof window !== "undefined" && typeof document !== "undefined";
  return {
    compact: typeof Worker === "undefined" ? undefined : workerCompactor(console),
    loadEngine,
    images: new DbImageStore(),
    covers: new CoverStore(),
    storage: defaultStorage(),
    now: () => Date.now(),
    log: console,
    page: hasPage ? { window, document } : undefined,
  };
}

export function createState(deps: StoreDeps): StoreState {
  return {
    deps,
    db: null,
    space: null,
    cache: emptyCache(),
    covers: { stored: new Map(), unread: new Map(), failed: new Set() },
    compactAfterSave: false,
    dirty: new Set(),
    edits: {},
    written: {},
    rowsOf: {},
    flushTimer: null,
    flushing: null,
    flushAgain: false,
    persistTimer: null,
    lock: new AsyncLock(),
    switching: false,
    changeHook: null,
    dataListener: null,
    initPromise: null,
    hideHandlersInstalled: false,
  };
}

/** Calls the data-changed listener; its exceptions are swallowed. */
export function notifyDataChanged(s: StoreState): void {
  try {
    s.dataListener?.();
  } catch {
    // the change has already taken effect
  }
}
