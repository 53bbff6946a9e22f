// One analysis per book in local storage, with a short index of the most recent ones. A record over the size
// cap is cut down before it is written; when storage is full the older half of the indexed analyses is evicted
// at once. Every access is guarded: unreadable data reads as absent and a failed write reports false.
import { defaultStorage } from "../../store/localKeys";
import { ANALYSIS_CACHE, type BookAnalysis, type CacheIndexEntry, type CachedAnalysisEntry } from "./types";

const recordKey = (bookId: string) => ANALYSIS_CACHE.keyPrefix + bookId;

function read(key: string): string | null {
  try {
    return defaultStorage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(key: string, text: string): boolean {
  try {
    const storage = defaultStorage();
    if (!storage) return false;
    storage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

function remove(key: string): void {
  try {
    defaultStorage()?.removeItem(key);
  } catch {
    // nothing to do: the record stays until the next eviction
  }
}

function parse(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

function serialise(value: unknown): string | null {
  try {
    const text = JSON.stringify(value);
    return typeof text === "string" ? text : null;
  } catch {
    return null;
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const count = (v: unknown) => (Array.isArray(v) ? v.length : 0);
export const analysisTime = (a: { at?: unknown } | null | undefined) => (typeof a?.at === "number" && Number.isFinite(a.at) ? a.at : 0);

function readIndex(): CacheIndexEntry[] {
  const raw = parse(read(ANALYSIS_CACHE.indexKey));
  if (!Array.isArray(raw)) return [];
  return raw.filter((e): e is CacheIndexEntry => isObject(e) && typeof e.bookId === "string");
}

const writeIndex = (entries: CacheIndexEntry[]) => write(ANALYSIS_CACHE.indexKey, JSON.stringify(entries));

/** The record cut down to its first quotes, cases, scenes and topics. */
function shrunk(record: BookAnalysis): BookAnalysis {
  const cap = ANALYSIS_CACHE.shrink;
  const cut = <T>(list: T[] | undefined, n: number) => (Array.isArray(list) ? list.slice(0, n) : list);
  return {
    ...record,
    quotes: cut(record.quotes, cap.quotes)!,
    assets: record.assets && { ...record.assets, cases: cut(record.assets.cases, cap.cases)!, scenes: cut(record.assets.scenes, cap.scenes)! },
    pool: record.pool && { ...record.pool, items: cut(record.pool.items, cap.topics)! },
  };
}

/** Deletes the older half of the indexed analyses (by time) and keeps the newer half in the index. */
function evictOlderHalf(): void {
  const byAge = [...readIndex()].sort((a, b) => analysisTime(a) - analysisTime(b));
  const older = Math.ceil(byAge.length / 2);
  for (const e of byAge.slice(0, older)) remove(recordKey(e.bookId));
  writeIndex(byAge.slice(older));
}

/** Stores the book's analysis as the current record version; false when it could not be stored. */
export function saveBookAnalysis(analysis: Omit<BookAnalysis, "v"> & { v?: number }): boolean {
  if (!isObject(analysis) || typeof analysis.bookId !== "string") return false;
  let record: BookAnalysis = { ...analysis, v: ANALYSIS_CACHE.version };
  let text = serialise(record);
  if (text === null) return false;
  if (text.length > ANALYSIS_CACHE.maxChars) {
    record = shrunk(record);
    text = serialise(record);
    if (text === null || text.length > ANALYSIS_CACHE.maxChars) return false;
  }
  const key = recordKey(record.bookId);
  if (!write(key, text)) {
    evictOlderHalf();
    if (!write(key, text)) return false;
  }
  const entry: CacheIndexEntry = {
    bookId: record.bookId,
    bookTitle: String(record.bookTitle ?? ""),
    at: analysisTime(record),
    quotes: count(record.quotes),
    topics: count(record.pool?.items),
  };
  writeIndex([entry, ...readIndex().filter((e) => e.bookId !== record.bookId)].slice(0, ANALYSIS_CACHE.indexLength));
  return true;
}

/** The stored record, or null when missing, unreadable, or without assets or topic pool. */
export function getBookAnalysis(bookId: string): BookAnalysis | null {
  const raw = parse(read(recordKey(bookId)));
  return isObject(raw) && raw.assets && raw.pool ? (raw as unknown as BookAnalysis) : null;
}

export const getBookAssets = (bookId: string) => getBookAnalysis(bookId)?.assets ?? null;

export function removeBookAnalysis(bookId: string): void {
  remove(recordKey(bookId));
  const index = readIndex();
  const rest = index.filter((e) => e.bookId !== bookId);
  if (rest.length !== index.length) writeIndex(rest);
}

export function isAnalysisFresh(analysis: { at?: unknown } | null | undefined, maxAgeMs: number = ANALYSIS_CACHE.freshMs): boolean {
  return Date.now() - analysisTime(analysis) < maxAgeMs;
}

export function isAnalysisCurrentVersion(analysis: { v?: unknown } | null | undefined): boolean {
  const v = typeof analysis?.v === "number" ? analysis.v : 1;
  return v >= ANALYSIS_CACHE.version;
}

/** The indexed analyses whose record is still stored, newest first. */
export function listCachedAnalyses(): CachedAnalysisEntry[] {
  return readIndex()
    .filter((e) => read(recordKey(e.bookId)) !== null)
    .map((e) => ({ ...e, exists: true as const, fresh: isAnalysisFresh(e) }));
}

/** The stored records of the index, in its order. */
export function allCachedAnalyses(): BookAnalysis[] {
  return readIndex()
    .map((e) => getBookAnalysis(e.bookId))
    .filter((a): a is BookAnalysis => a !== null);
}
