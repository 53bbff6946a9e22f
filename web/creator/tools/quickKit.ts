// What the quick studio takes from the copy tools: the classifier, the quote pool and brief, the 小红书
// voice, the series planner and the quick copy prompts with their normalisers.
import type { PoolQuote } from "../assets/types";

/** A planned post of a series. */
export interface SeriesPlan {
  angle: string;
  title: string;
  concept: string;
  quote: string;
  method: string;
  forWhom: string;
}

/** A written post as the quick studio shows it. */
export interface QuickCopy {
  title: string;
  body: string;
  tags: string[];
  quotes: string[];
}

/** A chapter of the finished breakdown. */
export interface QuickChapter {
  idx: number;
  title: string;
  content: string;
}

export interface QuickCopyKit {
  buildCategoryPrompt(title: string, head: string): string;
  parseCategory(reply: string): string;
  categoryLabel(category: string): string;
  pickQuotes(chapters: QuickChapter[], limit: number): PoolQuote[];
  buildSeriesBrief(chapters: QuickChapter[]): string;
  withXhsVoice(system: string): string;
  topicVoice: string;
  buildTopicPlanPrompt(title: string, category: string, quotes: PoolQuote[], brief: string): string;
  parseTopicPlan(reply: string, quotes: PoolQuote[]): SeriesPlan[];
  buildQuickNotePrompt(title: string, plan: SeriesPlan, quotes: PoolQuote[], brief: string, category: string, index: number, total: number): string;
  buildQuickOneShotPrompt(title: string, quotes: PoolQuote[], brief: string): string;
  parseJsonReply(reply: string): Record<string, unknown> | null;
  normalizeQuickCopy(reply: Record<string, unknown> | null, title: string, quotes: PoolQuote[]): QuickCopy;
  fallbackQuickCopy(plan: SeriesPlan, title: string, quotes: PoolQuote[]): QuickCopy;
}
