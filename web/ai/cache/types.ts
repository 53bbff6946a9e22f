// A book's analysis ("拆书") as the cache keeps it, its index entries, the current analysis and the limits.
import type { BookAssets, PoolQuote, TopicPool } from "../../creator";

export interface BookAnalysis {
  bookId: string;
  /** The title at the time of the analysis. */
  bookTitle: string;
  /** The creator studio's book category id, e.g. "general". */
  category: string;
  /** Milliseconds since the epoch. */
  at: number;
  chapterCount: number;
  brief: string;
  quotes: PoolQuote[];
  assets: BookAssets;
  pool: TopicPool;
  /** Points worth questioning. */
  doubts: string[];
  /** Record version; a record without it is version 1. */
  v?: number;
}

export interface CacheIndexEntry {
  bookId: string;
  bookTitle: string;
  at: number;
  /** Number of top-level quotes. */
  quotes: number;
  /** Number of topic-pool items. */
  topics: number;
}

export interface CachedAnalysisEntry extends CacheIndexEntry {
  exists: true;
  /** Younger than the freshness age. */
  fresh: boolean;
}

export type AnalysisSource = "server" | "local" | "cache";

export const ANALYSIS_SOURCE_LABELS: Record<AnalysisSource, string> = {
  server: "服务端提炼",
  local: "本地解析",
  cache: "本机缓存",
};

/** The analysis the creator studio is working on. */
export interface CurrentAnalysis extends Omit<BookAnalysis, "v"> {
  source: AnalysisSource;
  /** Whether saving it to local storage succeeded. */
  persisted: boolean;
}

export const ANALYSIS_CACHE = {
  keyPrefix: "qm.creator.cache.",
  indexKey: "qm.creator.cache.index",
  version: 2,
  indexLength: 30,
  /** Characters of a record's JSON text. */
  maxChars: 400 * 1024,
  /** 30 days. */
  freshMs: 30 * 24 * 3600 * 1000,
  /** What a record over the cap is cut to. */
  shrink: { quotes: 40, cases: 10, scenes: 10, topics: 20 },
} as const;
