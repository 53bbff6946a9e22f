// Test kit: book analyses of a chosen shape, and local storage in memory (optionally with a quota) put in
// place of the page's.
import { vi } from "vitest";
import type { AssetQuote, BookAssets, Topic } from "../../creator";
import { MemoryStorage } from "../../store/testkit";
import type { BookAnalysis } from "./types";

export function scoredQuote(text: string, total = 0): AssetQuote {
  return { text, chapter: "第 1 章", verbatim: true, score: { visual: 0, emotion: 0, insight: 0, action: 0, total, level: "普通", scoredBy: "local" } };
}

/** A topic with empty texts: the pool's item that tests fill from its id, type, platform and title. */
export const blankTopic = (id: string, type: Topic["type"] = "金句共鸣", platform: Topic["platform"] = "xhs", title = id): Topic => ({
  id,
  type,
  angle: type,
  platform,
  title,
  hook: "",
  concept: "",
  quote: "",
  method: "",
  forWhom: "",
  corePoint: "",
  cta: "",
});

export interface AnalysisShape {
  quotes?: number;
  /** Characters of each top-level quote. */
  quoteChars?: number;
  scored?: AssetQuote[];
  cases?: number;
  scenes?: number;
  topics?: number;
  domain?: string;
  thesis?: string;
}

/** An analysis of the book with the given numbers of quotes, cases, scenes and topics. */
export function sampleAnalysis(bookId: string, over: Partial<BookAnalysis> = {}, shape: AnalysisShape = {}): BookAnalysis {
  const { quotes = 3, quoteChars = 12, scored = [], cases = 2, scenes = 2, topics = 3 } = shape;
  const assets: BookAssets = {
    coordinate: { domain: shape.domain ?? "", thesis: shape.thesis ?? "" },
    concepts: [],
    methods: [],
    quotes: scored,
    scenes: Array.from({ length: scenes }, (_, i) => ({ text: `场景 ${i}`, turn: "", chapter: "第 1 章", platform: "both" as const })),
    cases: Array.from({ length: cases }, (_, i) => ({ summary: `案例 ${i}`, type: "论证", hookAt: "正文" as const })),
    painCoverage: { totalScenes: scenes, chaptersWithPain: 1, chapterCount: 1, coverage: 1, byChapter: [] },
    counts: { concepts: 0, methods: 0, quotes: scored.length, scenes, cases },
  };
  return {
    bookId,
    bookTitle: `书 ${bookId}`,
    category: "general",
    at: 1_000,
    chapterCount: 1,
    brief: "",
    quotes: Array.from({ length: quotes }, (_, i) => ({ text: `${i}`.padEnd(quoteChars, "句"), chapter: "第 1 章", chapterNo: 1, verbatim: true })),
    assets,
    pool: { items: Array.from({ length: topics }, (_, i) => blankTopic(`t${i + 1}`, "金句共鸣", "xhs", `选题 ${i + 1}`)), rich: topics >= 8, counts: { 认知反转: 0, 金句共鸣: topics, 方法清单: 0, 概念解释: 0, 痛点解决: 0, 读书复盘: 0, 口播视频: 0 } },
    doubts: [],
    ...over,
  };
}

/** Puts a fresh in-memory local storage in place of the page's; undone by `vi.unstubAllGlobals`. */
export function useMemoryStorage(quota = Infinity): MemoryStorage {
  const storage = new MemoryStorage(quota);
  vi.stubGlobal("localStorage", storage);
  return storage;
}
