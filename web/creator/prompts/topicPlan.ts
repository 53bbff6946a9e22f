// Planning a series: the prompt that asks for one topic per series angle, and the reading of the plan
// the model returns, with every quote matched back to the pool.
import type { PoolQuote } from "../assets/types";
import { isBookCategory, SERIES_ANGLES } from "../books/categories";
import { cutUnits } from "../platforms/normalize";
import { isReplyObject, parseJsonArrayReply, str } from "../platforms/reply";
import type { TopicBrief } from "../platforms/types";
import { withXhsVoice, XHS_TOPIC_VOICE } from "./blocks";
import { numberedPool, promptLines } from "./shared";

export const TOPIC_PLAN_ROLE = "你是小红书选题策划。严格只输出一个 JSON 数组，不要解释、不要 markdown 围栏。";
/** The system text a topic plan is asked with. */
export const TOPIC_PLAN_SYSTEM = withXhsVoice(`${XHS_TOPIC_VOICE}\n${TOPIC_PLAN_ROLE}`);
const MAX_TOPICS = 6;

/** A quote without whitespace and one leading punctuation mark, as plan quotes are matched to the pool. */
const planKey = (text: string) => text.replace(/\s+/g, "").replace(/^\p{P}/u, "");

export function buildTopicPlanPrompt(bookTitle: string, category: string | undefined, pool: readonly PoolQuote[], brief: string, count = 5): string {
  const angles = SERIES_ANGLES[isBookCategory(category) ? category : "general"].slice(0, count);
  return promptLines(
    `你是小红书选题策划。为《${bookTitle}》规划 ${count} 条读书笔记的系列选题。`,
    `系列角度按这个顺序展开（一条一焦点，互不重复）：${angles.join(" → ")}。`,
    "【金句池（选题里的 quote 字段必须从这里原样选）】",
    ...numberedPool(pool, "（转述）"),
    "【全书要点（只作参考，禁止引入其中没有的事实）】",
    brief,
    "【每条选题的字段】",
    "· angle：上面系列角度里的一个词。",
    "· title：标题方向，不超过 20 字。",
    "· concept：只有这本书才有的术语、比喻或人物，不要泛泛的通用词。",
    "· quote：从金句池原样复制一句。",
    "· method：一个能执行的动作；书里没有就填空字符串。",
    "· forWhom：一句话描述这条写给谁看。",
    "【标题铁律（不合格就重写，别交概念名词）】",
    "· 标题必须出现具体的人和具体的处境：多大、在做什么、卡在哪。",
    "· 不要用名词短语交差：不写「XX 的概念」「XX 比喻」「XX 陷阱」这类标题，也不直接甩书里的专有名词。",
    "· 可用的反转句式：「不是懒，是…」「我做了 X，结果 Y」「越 A 越 B」。",
    "· ✅ 孩子一写作业就要上厕所　✅ 35 岁被裁那天，我才看懂这本书",
    "· ❌ 习惯回路的力量　❌ 认知偏差陷阱",
    XHS_TOPIC_VOICE,
    "严格只输出一个 JSON 数组（不要解释、不要 markdown 围栏）：",
    '[{"angle":"…","title":"…","concept":"…","quote":"…","method":"…","forWhom":"…"}]',
  );
}

/** The planned topics of a reply (its text, or an already parsed value); at most six. */
export function parseTopicPlan(reply: unknown, pool: readonly PoolQuote[]): TopicBrief[] {
  const items = parseJsonArrayReply(reply) ?? [];
  const byKey = new Map(pool.map((q) => [planKey(q.text), q.text]));
  const topics: TopicBrief[] = [];
  for (const item of items) {
    if (!isReplyObject(item) || !str(item.angle)) continue;
    topics.push({
      angle: cutUnits(str(item.angle), 12),
      title: cutUnits(str(item.title), 20),
      concept: cutUnits(str(item.concept), 40),
      quote: byKey.get(planKey(str(item.quote))) ?? "",
      method: cutUnits(str(item.method), 80),
      forWhom: cutUnits(str(item.forWhom) || str(item.for), 30),
    });
    if (topics.length === MAX_TOPICS) break;
  }
  return topics;
}
