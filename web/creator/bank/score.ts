// The local score of a quote: how visual, emotional, insightful and actionable it reads, by word lists.
import type { QuoteScore } from "../assets/types";
import { quoteLevel } from "../books";

const WORDS = {
  visual: "画面 场景 镜头 眼前 仿佛 好像 像 如 具体 细节 瞬间 清晨 黄昏 深夜 街 房间 脸 手心 光 影 色 声音 味道 气味 触 风景",
  emotion: "焦虑 害怕 恐惧 爱 恨 痛 崩溃 治愈 温柔 孤独 委屈 失望 愤怒 喜悦 安心 心疼 感动 无力 窒息 释然 温暖 难过 慌 累 哭 笑 羡慕 嫉妒 心碎 踏实",
  insight: "其实 本质上 真相 关键 秘密 事实 我们以为 大多数 从来 根本 说白了 戳破 错觉 相反 真正 底层 规律 逻辑 误区 扎心 现实 残酷 清醒 本质 说到底",
  action: "去做 试试 记住 别再 放下 学会 开始 停止 拒绝 立刻 马上 坚持 改变 告别 拥抱 接受 允许 趁早 别等 别怕 去爱 去活 重来 行动 迈出 别让 一定要 不妨",
};

export const SCORE_WORDS: Record<keyof typeof WORDS, string[]> = {
  visual: WORDS.visual.split(" "),
  emotion: WORDS.emotion.split(" "),
  insight: WORDS.insight.split(" "),
  action: WORDS.action.split(" "),
};

/** 0, 1, 2 for that many words of the list in the text, 3 for more. */
const dimension = (text: string, words: string[]) => Math.min(3, words.filter((w) => text.includes(w)).length);

/** The quote's score from the word lists. */
export function localQuoteScore(text: string): QuoteScore {
  const visual = dimension(text, SCORE_WORDS.visual);
  const emotion = dimension(text, SCORE_WORDS.emotion);
  const insight = dimension(text, SCORE_WORDS.insight);
  const action = dimension(text, SCORE_WORDS.action);
  const total = visual + emotion + insight + action;
  return { visual, emotion, insight, action, total, level: quoteLevel(total), scoredBy: "local" };
}

/** A score the service gave as one number: rounded, clamped to 0–12, no dimensions. */
export function modelQuoteScore(score: number, reason: string): QuoteScore {
  const total = Math.max(0, Math.min(12, Math.round(score)));
  return { visual: 0, emotion: 0, insight: 0, action: 0, total, level: quoteLevel(total), reason, scoredBy: "model" };
}
