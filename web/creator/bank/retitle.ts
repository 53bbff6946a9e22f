// Model re-titling of the first topics of a pool: the model plans up to five topics over the quote pool,
// and its titles replace the pool's where they name a person in a situation rather than a concept.
import type { PoolQuote, Topic, TopicPool, TopicType } from "../assets/types";
import { cloudChat } from "../../ai/cloud";
import type { BookCategory } from "../books";
import { parseJsonArrayReply } from "../platforms";
import { buildTopicPlanPrompt, TOPIC_PLAN_ROLE } from "../prompts";
import { stripBait } from "./titles";
import { countTopics } from "./topicPool";

const REFUSED_START = /^(?:假设|假定|隐含前提|隐藏前提|反例|过度概括|以偏概全|论证|样本偏差|是否|并非)/;
const NOUN_ENDS = /(?:比喻|陷阱|误区|力量|大门|意义|本质|逻辑|关系|之道|之路|秘密|智慧|启示)$/;
const PEOPLE = /我|你|他|她|孩子|儿子|女儿|妈|爸|老师|朋友/;
const PAIR = /^[^，。！？、]{2,8}(?:与|和|及)[^，。！？、]{2,8}$/;
const TITLED = /医生的|教授的|先生的/;

/** A title that names a concept instead of a person in a situation. */
export function isConceptNounTitle(title: string): boolean {
  return (NOUN_ENDS.test(title) && title.length <= 14 && !PEOPLE.test(title)) || PAIR.test(title) || (TITLED.test(title) && title.length <= 16);
}

const ANGLE_TYPES: [RegExp, TopicType][] = [
  [/痛点|处境|场景/, "痛点解决"],
  [/方法|步骤|清单|操作/, "方法清单"],
  [/概念|术语/, "概念解释"],
  [/金句|原文|共鸣/, "金句共鸣"],
  [/复盘|总结/, "读书复盘"],
];

const text = (v: unknown) => (typeof v === "string" ? v : v == null ? "" : String(v));
const quoteKey = (s: string) => s.replace(/[\s「」『』"'“”‘’]/g, "");

/** The model's title made ready to check. */
const modelTitle = (v: unknown) => stripBait(text(v).replace(/[\s「」『』"“”]/g, "")).trim();

function accepted(entry: Record<string, unknown>, item: Topic, title: string, quotes: PoolQuote[]): Topic {
  const angle = text(entry.angle);
  const type = ANGLE_TYPES.find(([re]) => re.test(angle))?.[1] ?? item.type;
  const key = quoteKey(text(entry.quote));
  const poolQuote = key.length >= 6 ? quotes.find((q) => quoteKey(q.text).includes(key)) : undefined;
  return {
    ...item,
    type,
    title,
    hook: text(entry.concept).trim() || item.hook,
    forWhom: text(entry.forWhom).trim(),
    quote: poolQuote ? poolQuote.text : item.quote,
    method: text(entry.method).trim() || item.method,
  };
}

/** The pool's first topics re-titled by the model, or null when the model gave fewer than three usable titles. */
export async function retitleTopics(pool: TopicPool, bookTitle: string, category: BookCategory, quotes: PoolQuote[], brief: string, signal?: AbortSignal): Promise<TopicPool | null> {
  if (!pool.items.length || !quotes.length) return null;
  const n = Math.min(pool.items.length, 5);
  let entries: unknown;
  try {
    const reply = await cloudChat(TOPIC_PLAN_ROLE, buildTopicPlanPrompt(bookTitle, category, quotes, brief, n), undefined, { maxTokens: 900, temperature: 0.85, signal });
    entries = parseJsonArrayReply(reply);
  } catch {
    return null;
  }
  if (!Array.isArray(entries) || entries.length < 3) return null;
  const taken: Topic[] = [];
  const titles = new Set<string>();
  entries.slice(0, n).forEach((raw, k) => {
    if (typeof raw !== "object" || raw === null) return;
    const entry = raw as Record<string, unknown>;
    const title = modelTitle(entry.title);
    if (title.length < 5 || title.length > 22 || REFUSED_START.test(title) || isConceptNounTitle(title) || titles.has(title)) return;
    titles.add(title);
    taken.push(accepted(entry, pool.items[k], title, quotes));
  });
  if (taken.length < 3) return null;
  for (const item of pool.items) {
    if (taken.length >= n) break;
    if (!taken.some((t) => t.id === item.id)) taken.push(item);
  }
  return { items: taken, rich: pool.rich, counts: countTopics(taken) };
}
