// Title formulas and topic angles, filled from the book, its quotes and the user's optional pain point,
// audience and gain.

export interface TitleFormula {
  id: string;
  name: string;
  template: string;
  bestFor: string;
}

export interface TopicAngle {
  id: string;
  name: string;
  hint: string;
  template: string;
}

export const TITLE_FORMULAS: readonly TitleFormula[] = [
  { id: "count-method", name: "数字清单", template: "《{书名}》里的 {数字} 个可复用方法", bestFor: "方法类、工具类书籍（有可执行的做法）" },
  { id: "count-quotes", name: "金句清单", template: "读《{书名}》，划了这 {数字} 句", bestFor: "任何书都适用，最保险的公式" },
  { id: "pain-solution", name: "痛点解决", template: "{痛点}？这本书给了答案", bestFor: "有明确读者痛点的书（拖延、焦虑、表达）" },
  { id: "identity", name: "身份代入", template: "{人群}的书单：从《{书名}》开始", bestFor: "书单合集、按人群分类推荐" },
  { id: "suspense", name: "悬念反转", template: "读完《{书名}》，我推翻了{收获}", bestFor: "有反常识观点、认知冲击强的书" },
  { id: "question", name: "悬念提问", template: "为什么{人群}都在读《{书名}》？", bestFor: "有热度、能引发讨论的书" },
  { id: "contrast", name: "对比测评", template: "这两本书，我更推荐《{书名}》", bestFor: "同时读了两本以上的书" },
  { id: "golden", name: "金句直击", template: "「{金句}」—— 摘自《{书名}》", bestFor: "单句特别有力的书" },
  { id: "story", name: "故事叙事", template: "《{书名}》里最让我沉默的一段", bestFor: "叙事性强、情节重的书" },
  { id: "avoid", name: "避坑提醒", template: "别急着读《{书名}》，先看这 {数字} 点", bestFor: "有争议、门槛高、需要条件的书" },
  { id: "tutorial", name: "教程干货", template: "跟着《{书名}》学会{收获}的 3 个步骤", bestFor: "技能类、实操类书籍" },
  { id: "timeline", name: "时间线", template: "读完《{书名}》，我按时间线梳理了一遍", bestFor: "历史、传记、演化类书籍" },
  { id: "authority", name: "权威视角", template: "如果只能读一本关于{收获}的书，我选《{书名}》", bestFor: "公认经典、适合做「唯一推荐」的" },
  { id: "beforeafter", name: "前后对比", template: "读《{书名}》前后的 {数字} 个变化", bestFor: "能带来实际改变的成长类书籍" },
];

export const TOPIC_ANGLES: readonly TopicAngle[] = [
  { id: "cognition", name: "认知颠覆", hint: "书里哪个观点推翻了你原来的想法", template: "读完《{书名}》，我推翻了{收获}" },
  { id: "method", name: "可复用方法", hint: "能立刻用起来的具体做法", template: "从《{书名}》抄来的 {数字} 个可复用方法" },
  { id: "golden", name: "金句合集", hint: "把最有冲击力的句子排成一组", template: "《{书名}》里这 {数字} 句，我抄进了本子里" },
  { id: "reading-notes", name: "读书笔记", hint: "最保险的角度，任何书都能写", template: "《{书名}》读书笔记｜{收获}" },
  { id: "audience", name: "人群推荐", hint: "这本书适合什么样的人", template: "{人群}才该读《{书名}》" },
  { id: "scene", name: "阅读场景", hint: "在什么场景下读这本书最合适", template: "适合{人群}的一个月，我读了《{书名}》" },
  { id: "counter", name: "反方观点", hint: "书里被忽略的另一面（最容易出圈）", template: "《{书名}》有个观点，我觉得不完全对" },
  { id: "practice", name: "实践记录", hint: "照着书做了一遍的记录", template: "按《{书名}》的方法试了 {数字} 天，说点实话" },
];

export interface TitleSlots {
  book?: string;
  quotes?: readonly string[];
  pain?: string;
  audience?: string;
  gain?: string;
}

const QUOTE_CHARS = 14;

export function fillTitleTemplate(template: string, slots: TitleSlots): string {
  const quotes = (slots.quotes ?? []).map((q) => q.trim()).filter(Boolean);
  const first = quotes[0] ?? "";
  const quote = Array.from(first).length > QUOTE_CHARS ? Array.from(first).slice(0, QUOTE_CHARS).join("") + "…" : first;
  const values: Record<string, string> = {
    书名: slots.book?.trim() || "这本书",
    数字: String(Math.max(3, quotes.length)),
    金句: quote,
    痛点: slots.pain?.trim() || "读不下去",
    人群: slots.audience?.trim() || "想读书的人",
    收获: slots.gain?.trim() || "原来的看法",
  };
  // one pass over the template: a slot's value is never read as another slot
  return template
    .replace(/\{(书名|数字|金句|痛点|人群|收获)\}/g, (_m, slot: string) => values[slot])
    .replace(/\s+/g, " ")
    .trim();
}
