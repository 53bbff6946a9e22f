// What the quick studio takes from the copy tools: the classifier, the quote pool and brief, the 小红书
// voice, the series planner and the quick copy prompts with their normalisers.
import type { PoolQuote } from "../assets/types";
import { buildSeriesBrief, categoryLabel, classifyBook, pickQuotes, type BreakdownChapter } from "../books";
import { fallbackQuickCopy, normalizeQuickCopy, parseJsonReply, type Copy, type TopicBrief } from "../platforms";
import { buildQuickNotePrompt, buildQuickOneShotPrompt, buildTopicPlanPrompt, parseTopicPlan, TOPIC_PLAN_SYSTEM, withXhsVoice } from "../prompts";

/** A planned post of a series. */
export type SeriesPlan = TopicBrief;

/** A written post as the quick studio shows it. */
export type QuickCopy = Copy;

/** A chapter of the finished breakdown. */
export type QuickChapter = BreakdownChapter;

export interface QuickCopyKit {
  /** The book's category from its title and text; "general" when the model gives none. */
  classifyBook(title: string, text: string): Promise<string>;
  categoryLabel(category: string): string;
  pickQuotes(chapters: QuickChapter[], limit: number): PoolQuote[];
  buildSeriesBrief(chapters: QuickChapter[]): string;
  withXhsVoice(system: string): string;
  /** The planner's system text, voice included. */
  topicPlanSystem: string;
  buildTopicPlanPrompt(title: string, category: string, quotes: PoolQuote[], brief: string): string;
  parseTopicPlan(reply: string, quotes: PoolQuote[]): SeriesPlan[];
  buildQuickNotePrompt(title: string, plan: SeriesPlan, quotes: PoolQuote[], brief: string, category: string, index: number, total: number): string;
  buildQuickOneShotPrompt(title: string, quotes: PoolQuote[], brief: string): string;
  parseJsonReply(reply: string): Record<string, unknown> | null;
  normalizeQuickCopy(reply: Record<string, unknown> | null, title: string, quotes: PoolQuote[]): QuickCopy;
  fallbackQuickCopy(plan: SeriesPlan, title: string, quotes: PoolQuote[]): QuickCopy;
}

export const pageQuickKit: QuickCopyKit = {
  classifyBook: (title, text) => classifyBook(title, text),
  categoryLabel,
  pickQuotes,
  buildSeriesBrief: (chapters) => buildSeriesBrief(chapters),
  withXhsVoice,
  topicPlanSystem: TOPIC_PLAN_SYSTEM,
  buildTopicPlanPrompt: (title, category, quotes, brief) => buildTopicPlanPrompt(title, category, quotes, brief),
  parseTopicPlan,
  buildQuickNotePrompt,
  buildQuickOneShotPrompt,
  parseJsonReply,
  normalizeQuickCopy,
  fallbackQuickCopy,
};
