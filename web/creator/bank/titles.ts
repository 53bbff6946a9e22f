// Topic titles: the short title cut from a sentence of the breakdown, the title a topic is shown under, and
// `fitTitle`, which cleans a post title of bait words and fits it to a platform's limit.
import type { Topic } from "../assets/types";

const CRITIQUE_LABELS = "隐含前提|隐藏前提|反例|过度概括|以偏概全|因果倒置|因果关系|论证漏洞|样本偏差|样本不足|幸存者偏差|时代局限|价值判断|定义模糊|逻辑跳跃";
const OPENERS = /^(?:本章|这一章|书中|本书|作者认为|作者)/;
const SUPPOSING = /^(?:假设|假定|倘若|如果)\s*["“「『]?/;
const CLOSING_QUOTES = /["」』”]/g;
const OPENING_QUOTES = /["「『“]/g;

/** A sentence made a title: no list marks, critique label, tag, "本章"/"作者" opener, supposition or aside. */
export function cleanTopicTitle(text: string): string {
  let s = (text ?? "")
    .replace(/^\s*[-*·•]\s*/, "")
    .replace(/^\s*\d+[.、]\s*/, "")
    .replace(new RegExp(`^(?:${CRITIQUE_LABELS})[：:]`), "")
    .replace(/^【[^【】]{1,6}】/, "")
    .replace(OPENERS, "")
    .replace(SUPPOSING, "")
    .replace(/^(?:隐含|隐藏)的前提是[，,]?/, "")
    .replace(/（[^（）]{0,40}）|\([^()]{0,40}\)/g, "")
    .replace(/\s+/g, "");
  const closing = (s.match(CLOSING_QUOTES) ?? []).length;
  const opening = (s.match(OPENING_QUOTES) ?? []).length;
  if (closing > opening) s = s.replace(/["」』”]+$/, "");
  return s;
}

const BREAKS = "，。；！？、：";

/** A topic's short title: the cleaned text, cut at a late mark or with "…" when longer than `limit`. */
export function topicTitle(text: string, limit = 26): string {
  const s = cleanTopicTitle(text);
  if (s.length <= limit) return s;
  const head = s.slice(0, limit);
  let at = -1;
  for (let i = head.length - 1; i >= 0; i--)
    if (BREAKS.includes(head[i])) {
      at = i;
      break;
    }
  if (at >= 14) return head.slice(0, at + 1).replace(/[，、；：]$/, "");
  let t = head.replace(/[，、；：）)」』】“「（(【《〈"]$/, "");
  t = t.replace(/[“「（(【《〈"]$/, "");
  return t + "…";
}

/** The text a topic is shown under. */
export function topicDisplayTitle(topic: Pick<Topic, "type" | "title" | "hook" | "quote">): string {
  const pick =
    topic.type === "认知反转"
      ? topic.hook || topic.title
      : topic.type === "金句共鸣" || topic.type === "口播视频"
        ? topic.quote || topic.hook || topic.title
        : topic.title || topic.hook;
  return topicTitle(pick ?? "", 26);
}

const BAIT = /家长必懂|家长必看|家长必知|必看|必读|速看|速进|震惊|惊呆|史上最|爆款|建议收藏|收藏这篇就够了|一定要看|赶紧看|别错过/g;
const EDGE_HEAD = /^[\s，,。:：、！!？?\-—|【[（(]+/;
const EDGE_TAIL = /[\s，,。:：、！!？?\-—|】\]）)]+$/;
const TRAIL = /[，,、；;：:。\s]+$/;

/** The text without bait words, repeated exclamation marks and punctuation at either end. */
export const stripBait = (text: string) =>
  (text ?? "")
    .replace(/[!！]{2,}/g, "")
    .replace(BAIT, "")
    .replace(EDGE_HEAD, "")
    .replace(EDGE_TAIL, "")
    .trim();

/** A title cleaned of bait words and of trailing ellipses and marks, without a length limit applied. */
export const cleanPostTitle = (text: string) =>
  stripBait(text)
    .replace(/[….]{2,}\s*$/, "")
    .replace(TRAIL, "");

const CUT_MARKS = "，,。、；;：:！!？? ";

/** The title within `limit` characters, cut before a late mark when possible; empty for nothing usable. */
export function fitTitle(text: string, limit: number): string {
  const s = cleanPostTitle(text);
  if (!s || limit <= 0) return "";
  if (s.length <= limit) return s;
  let at = 0;
  for (let i = limit - 1; i >= Math.floor(limit * 0.4); i--)
    if (CUT_MARKS.includes(s[i])) {
      at = i;
      break;
    }
  return (at > 0 ? s.slice(0, at) : s.slice(0, limit)).replace(TRAIL, "");
}
