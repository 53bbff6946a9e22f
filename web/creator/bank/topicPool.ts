// The topic pool: the posts a book's material bank can give, of seven types, in a fixed order.
import type { AssetQuote, BookAssets, Topic, TopicPool, TopicType } from "../assets/types";
import type { TopicBrief } from "../platforms";
import { topicTitle } from "./titles";

export const TOPIC_TYPES: TopicType[] = ["认知反转", "金句共鸣", "方法清单", "概念解释", "痛点解决", "读书复盘", "口播视频"];

type Fields = Omit<Topic, "id" | "type" | "angle">;

const EMPTY: Fields = { platform: "xhs", title: "", hook: "", concept: "", quote: "", method: "", forWhom: "", corePoint: "", cta: "" };

const firstSentence = (text: string) => text.split(/[。！？!?；;]/)[0] ?? "";

/** Counts per type, every type present. */
export function countTopics(items: Pick<Topic, "type">[]): Record<TopicType, number> {
  const counts = Object.fromEntries(TOPIC_TYPES.map((t) => [t, 0])) as Record<TopicType, number>;
  for (const t of items) counts[t.type]++;
  return counts;
}

/** The pool of a bank, its doubt sentences and the book's title. */
export function buildTopicPool(assets: BookAssets, doubts: string[], bookTitle: string): TopicPool {
  const items: Topic[] = [];
  const add = (type: TopicType, fields: Partial<Fields>) => items.push({ id: `t${items.length + 1}`, type, angle: type, ...EMPTY, ...fields });
  const quotes: AssetQuote[] = [...assets.quotes].sort((a, b) => b.score.total - a.score.total);
  const best = quotes[0]?.text ?? "";

  const titles = new Set<string>();
  doubts.slice(0, 4).forEach((doubt, k) => {
    const p = quotes[k]?.text ?? best;
    const title = topicTitle(firstSentence(p), 22) || topicTitle(doubt, 22);
    titles.add(title);
    add("认知反转", { platform: "both", title, hook: doubt, quote: p, corePoint: doubt, cta: "你被哪一条戳到了？" });
  });
  for (const q of quotes.slice(0, 3)) {
    const title = topicTitle(q.text, 22);
    if (titles.has(title)) continue;
    add("金句共鸣", { title, hook: `「${q.text}」`, quote: q.text, corePoint: q.text, cta: "这句话戳到你了吗？" });
  }
  for (const m of assets.methods.slice(0, 2))
    add("方法清单", {
      title: topicTitle(m.action),
      hook: `很多人卡在这一步：${m.action}`,
      method: m.steps.length ? `${m.action}：${m.steps.join("、")}` : m.action,
      corePoint: m.action,
      cta: "收藏起来，照着做一遍。",
    });
  for (const c of assets.concepts.slice(0, 2))
    add("概念解释", { title: topicTitle(`什么是「${c.term}」`), hook: `书里反复提到的「${c.term}」，到底指什么？`, concept: c.term, corePoint: c.plain, cta: "你身边有这种例子吗？" });
  for (const s of assets.scenes.slice(0, 2)) add("痛点解决", { title: topicTitle(s.text), hook: s.text, corePoint: s.text, cta: "你是不是也这样？" });
  add("读书复盘", {
    title: topicTitle(`读完《${bookTitle || assets.coordinate.domain}》我最大的改变`),
    hook: assets.coordinate.thesis || "这本书最想告诉你的一件事",
    quote: best,
    corePoint: assets.coordinate.thesis,
    cta: "你最近在读什么书？",
  });
  const spoken = [
    ...quotes.slice(0, 2).map((q) => ({ hook: `「${q.text}」`, quote: q.text, core: q.text })),
    ...assets.scenes.slice(0, 1).map((s) => ({ hook: s.text, quote: "", core: s.text })),
  ];
  for (const v of spoken.slice(0, 3)) add("口播视频", { platform: "douyin", title: topicTitle(v.hook), hook: v.hook, quote: v.quote, corePoint: v.core, cta: "评论区说说你的看法。" });

  return { items, rich: items.length >= 8, counts: countTopics(items) };
}

/** The topic as the copy prompts take it. */
export const topicToBrief = (t: Topic): TopicBrief => ({ angle: t.type, title: t.title, concept: t.concept, quote: t.quote, method: t.method, forWhom: t.forWhom });
