// The built-in lexicon (the word lists merged in order, the first list of a word deciding it) and the
// phrases that are harmless in writing about books although they hold a lexicon word.
import type { LexiconEntry } from "./types";
import { WORD_LISTS, type AdviceGroup } from "./wordLists";

export const ADVICE: Record<AdviceGroup, readonly string[]> = {
  A: ["换成更具体的描述", "用实测感受代替绝对化", "去掉极限表述"],
  B: ["删除联系方式/引导语", "改用平台内正常互动", "去掉交易/引流表述"],
  C: ["删除疗效/收益承诺", "改为个人体验、非承诺", "去掉绝对化健康/投资表述"],
  D: ["改用规范表述", "删除变体写法"],
};

function mergeLists(): readonly LexiconEntry[] {
  const seen = new Set<string>();
  const out: LexiconEntry[] = [];
  for (const [category, severity, advice, words] of WORD_LISTS) {
    for (const word of words.split("|")) {
      if (!word || seen.has(word)) continue;
      seen.add(word);
      out.push({ word, category, severity, suggest: ADVICE[advice] });
    }
  }
  return out;
}

export const BUILTIN_LEXICON: readonly LexiconEntry[] = mergeLists();

export const LEXICON_WHITELIST: readonly string[] = [
  // ordinals and structure
  "第一章", "第一节", "第一部分", "第一次读", "第一人称", "第一反应", "第一印象", "第一页", "第一句话", "第一次",
  "第一遍", "第一本书", "第一篇", "第一段", "第一卷", "第一部", "第一集", "第一步", "第一天", "第一阶段",
  "第一次接触", "第一节", "第一次接触", "第一作者", "第一手资料", "第一视角", "第一时间", "第一眼",
  // reading reactions
  "唯一遗憾", "唯一的缺点", "唯一的遗憾", "唯一不足", "唯一的问题", "唯一的答案", "唯一的办法", "最打动我",
  "最喜欢的一句", "最大的收获", "最后一章", "最难的部分", "最好的办法", "最好先", "最好不要", "最大的感受",
  "最大的启发", "最大的问题", "最好的时代", "最好的年纪", "最高点", "最低点", "最大值", "最小值", "最好的朋友",
  // perfection as a theme
  "不完美", "完美主义", "追求完美", "近乎完美", "并不完美", "完美的人", "完美结局", "不够完美", "完美主义者", "完美犯罪",
];
