// Pieces every copy prompt shares: the numbered quote pool with the series brief, the category's taste,
// the style suffix, and the rule that a prompt is its present lines joined by line breaks.
import type { PoolQuote } from "../assets/types";
import { categoryLabel } from "../books/categories";

/** The prompt: its lines joined by line breaks, lines whose optional input is missing left out. */
export function promptLines(...lines: (string | false | null | undefined)[]): string {
  return lines.filter((l): l is string => typeof l === "string").join("\n");
}

/** One line per pool quote, "N. " + text, with `paraphrase` after paraphrased ones. */
export function numberedPool(pool: readonly PoolQuote[], paraphrase: string): string[] {
  return pool.map((q, i) => `${i + 1}. ${q.text}${q.verbatim ? "" : paraphrase}`);
}

export function quotePoolSection(pool: readonly PoolQuote[], brief: string): string {
  return promptLines(
    "【金句池（优先引用其中的原句，用「」包住）】",
    ...numberedPool(pool, "（转述，引用时要改写成自己的话）"),
    "【全书要点（只作背景，禁止引入其中没有的事实）】",
    brief,
  );
}

/** The category's label as the taste of hooks and quotes. */
export function categoryFlavour(category: string | undefined): string {
  return `· 本书类型：${categoryLabel(category)}——钩子与金句的口味按这类书的读者来。`;
}

/** A non-empty style text after a blank line. */
export function styleSuffix(style: string | undefined): string | null {
  const s = style?.trim();
  return s ? `\n${s}` : null;
}

export const NO_INVENTION = "· 只用输入里的材料，不编造事实、案例、数据；不用绝对化用语（最、第一、100% 之类）。";

export const ANY_CONCEPT = "自选书中概念";
export const ANY_READER = "自定";
export const DEFAULT_READER = "在一线城市硬扛的年轻人";

/** "本条角度：…；主打名词：…；适合人群：…。" with the given labels and the fallbacks of missing fields. */
export function topicLine(topic: { angle: string; concept: string; forWhom: string }, labels = ["本条角度", "主打名词", "适合人群"]): string {
  const [angle, concept, reader] = labels;
  return `${angle}：${topic.angle}；${concept}：${topic.concept || ANY_CONCEPT}；${reader}：${topic.forWhom || ANY_READER}。`;
}

/** The card seed's part of a JSON contract; `steps` are the placeholder action lines. */
export function cardSeedShape(steps: string[]): string {
  const list = steps.map((s) => `"${s}"`).join(",");
  return `"card_seed":{"pain":{"scene":"…","turn":"…"},"concept":{"term":"…","plain":"…","evidence":"从原句池逐字复制","chapter":"第 3 章"},"method":{"steps":[${list}],"scope":"…"},"quote":"从原句池逐字复制"}`;
}
