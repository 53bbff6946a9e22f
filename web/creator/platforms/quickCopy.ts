// The quick 小红书 studio's shorter contract: a first-person note body that can be written locally when
// the model gives nothing, six tags at most and no brand tag.
import type { PoolQuote } from "../assets/types";
import { normalizeCardSeed } from "./cardSeed";
import { copyTitle, cutUnits, fallbackTitle, replyObject, replyTags } from "./normalize";
import { usedPoolTexts } from "./poolMatch";
import { str } from "./reply";
import type { Copy, TopicBrief } from "./types";

export const QUICK_DEFAULT_TAGS = ["读书笔记", "书摘", "阅读"];
const QUICK_TITLE_MAX = 20;
const QUICK_BODY_MAX = 1000;
/** What stays of a body over the limit, before the cut mark. */
const QUICK_BODY_KEEP = 988;
const CUT_MARK = "…（已按上限截断）";
const DEFAULT_WHO = "在一线城市硬扛的年轻人";

const EMPTY_TOPIC: TopicBrief = { angle: "", title: "", concept: "", quote: "", method: "", forWhom: "" };

/** The local first-person note: only the paragraphs whose inputs exist, a blank line apart. */
export function buildLocalNoteBody(topic: Partial<TopicBrief>, quotes: readonly PoolQuote[], bookTitle: string): string {
  const [first, second] = quotes;
  const concept = topic.concept?.trim();
  const method = topic.method?.trim();
  const who = (topic.forWhom ?? "").trim().replace(/^如果你是/, "").trim() || DEFAULT_WHO;
  const paragraphs = [
    bookTitle && `以前我总以为，《${bookTitle}》离我很远。`,
    first && `直到在书里看到一句话：\n\n「${first.text}」`,
    concept && `原来，书里管这叫「${concept}」。`,
    second && `但书里最戳破我的一句话是：\n\n「${second.text}」`,
    "你是不是也在某个瞬间，被这句话戳到过？",
    method && `普通人到底怎么破局？\n\n👉 ${method}`,
    `如果你也是那个${who}，评论区聊聊。`,
  ];
  return paragraphs.filter(Boolean).join("\n\n");
}

export function normalizeQuickCopy(reply: unknown, bookTitle: string, pool: readonly PoolQuote[]): Copy {
  const r = replyObject(reply);
  let body = str(r.body) || buildLocalNoteBody(EMPTY_TOPIC, pool, bookTitle);
  if (body.length > QUICK_BODY_MAX) body = `${cutUnits(body, QUICK_BODY_KEEP)}\n${CUT_MARK}`;
  const tags = replyTags(r.tags, 12, 6);
  const copy: Copy = {
    title: copyTitle(r, bookTitle, pool, QUICK_TITLE_MAX),
    body,
    tags: tags.length ? tags : [...QUICK_DEFAULT_TAGS],
    quotes: usedPoolTexts(r.usedQuotes, pool),
  };
  const seed = normalizeCardSeed(r.card_seed);
  if (seed) copy.cardSeed = seed;
  return copy;
}

/** The copy written locally from a planned topic when its model call failed. */
export function fallbackQuickCopy(topic: TopicBrief, bookTitle: string, pool: readonly PoolQuote[]): Copy {
  const own = pool.filter((q) => q.text === topic.quote);
  const picked = [...own, ...pool.filter((q) => q.text !== topic.quote)].slice(0, 2);
  return {
    title: cutUnits(topic.title.trim() || fallbackTitle(bookTitle, pool), QUICK_TITLE_MAX),
    body: buildLocalNoteBody(topic, picked, bookTitle),
    tags: [...QUICK_DEFAULT_TAGS],
    quotes: picked.map((q) => q.text),
  };
}
