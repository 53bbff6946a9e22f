// Book categories: the taste of a series' hooks and quotes, picked once per book by a short classifier
// prompt, and the five angles a series of posts unfolds in for each category.

export type BookCategory = "psychology" | "business" | "science" | "history" | "literature" | "tools" | "academic" | "general";

export const BOOK_CATEGORIES: Record<BookCategory, string> = {
  psychology: "心理 · 成长",
  business: "商业 · 经管",
  science: "科普",
  history: "历史 · 传记",
  literature: "文学 · 小说",
  tools: "工具 · 手册",
  academic: "学术",
  general: "通用",
};

/** Five angles per category, in the order a series unfolds. */
export const SERIES_ANGLES: Record<BookCategory, string[]> = {
  psychology: ["认知重构", "情绪接纳", "原生家庭", "人际关系", "自我成长"],
  business: ["问题场景", "核心模型", "反直觉结论", "行动清单", "避坑提醒"],
  science: ["常识误区", "关键实验", "反常识结论", "生活应用", "边界与争议"],
  history: ["人物命运", "关键转折", "时代约束", "人性共鸣", "命运启示"],
  literature: ["场景共鸣", "人物处境", "原文摘读", "情感联想", "主题回响"],
  tools: ["核心问题", "步骤详解", "进阶用法", "避坑清单", "场景套用"],
  academic: ["核心论点", "关键证据", "学术争议", "生活降维", "延伸思考"],
  general: ["认知冲击", "情绪共鸣", "具体方法", "关系与处境", "自我成长"],
};

/** The system line the classifier prompt is sent with (at most 60 tokens, temperature 0.1). */
export const CATEGORY_SYSTEM = "你是图书分类器。严格只输出一个 JSON 对象，不要解释、不要 markdown 围栏。";
/** How much of the book's text the studios hand to the classifier. */
export const CATEGORY_TEXT_HEAD = 1500;

export function isBookCategory(id: unknown): id is BookCategory {
  return typeof id === "string" && Object.prototype.hasOwnProperty.call(BOOK_CATEGORIES, id);
}

/** The label of a category; "通用" when it is missing or unknown. */
export function categoryLabel(category: string | undefined | null): string {
  return isBookCategory(category) ? BOOK_CATEGORIES[category] : BOOK_CATEGORIES.general;
}

export function buildCategoryPrompt(title: string, textHead: string): string {
  return [
    `判断《${title}》属于哪一类，只看下面的书名与正文开头。`,
    "可选值：psychology（心理/成长/自我提升）、business（商业/经管）、science（科普）、",
    "history（历史/传记）、literature（文学/小说/散文）、tools（工具/手册/教程）、academic（学术专著）。",
    '跨类型时取最主导的一类。严格只输出一个 JSON 对象：{"category":"psychology"}',
    "",
    "【正文开头】",
    textHead.slice(0, 1200),
  ].join("\n");
}

/** The category a classifier reply names; "general" when it names none of the ids. */
export function parseCategory(reply: string): BookCategory {
  const m = /"category"\s*:\s*"([a-z]+)"/i.exec(reply) ?? /category\s*"?\s*[:=]\s*"?([a-z]+)/i.exec(reply);
  const id = m?.[1].toLowerCase();
  return isBookCategory(id) ? id : "general";
}
