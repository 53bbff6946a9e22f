// The four book domains the study tools read a book through, and the per-domain labels and verbs the
// pipelines and panels share.
import type { ExpertId } from "./experts";

export type DomainId = "business" | "literature" | "philosophy" | "tech";

export interface BookDomain {
  id: DomainId;
  /** The analysis expert that reads a book of this domain. */
  engine: ExpertId;
  label: string;
  persona: string;
  model: string;
  /** The mind map's four fixed first-level branches. */
  mindmapRoots: readonly [string, string, string, string];
}

export const BOOK_DOMAINS: Record<DomainId, BookDomain> = {
  business: {
    id: "business",
    engine: "strategy",
    label: "商业 / 经管 / 自我提升",
    persona: "战略顾问",
    model: "金字塔原理 · SWOT · 第一性原理",
    mindmapRoots: ["核心痛点", "底层模型", "执行 SOP", "边界条件"],
  },
  literature: {
    id: "literature",
    engine: "literary",
    label: "文学 / 小说 / 传记",
    persona: "资深书评人",
    model: "叙事弧光 · 人物原型 · 母题分析",
    mindmapRoots: ["人物关系", "核心冲突", "故事高潮", "象征意象"],
  },
  philosophy: {
    id: "philosophy",
    engine: "prism",
    label: "哲学 / 社科 / 历史",
    persona: "思想学者",
    model: "辩证法 · 历史语境 · 概念谱系",
    mindmapRoots: ["理论基石", "核心论证", "反方观点", "最终结论"],
  },
  tech: {
    id: "tech",
    engine: "principle",
    label: "科技 / 编程 / 硬核科普",
    persona: "首席架构师",
    model: "结构化拆解 · 原理还原 · 费曼技巧",
    mindmapRoots: ["核心组件", "运行机制", "技术难点", "应用场景"],
  },
};

/** The domains in their list order. */
export const DOMAIN_IDS: readonly DomainId[] = ["business", "literature", "philosophy", "tech"];

export function isDomainId(v: unknown): v is DomainId {
  return typeof v === "string" && (DOMAIN_IDS as readonly string[]).includes(v);
}

/** The first domain read by this expert; "business" when none is. */
export function domainOfExpert(expertId: string): DomainId {
  return DOMAIN_IDS.find((d) => BOOK_DOMAINS[d].engine === expertId) ?? "business";
}

export function expertOfDomain(domainId: DomainId): ExpertId {
  return BOOK_DOMAINS[domainId].engine;
}

/** The labels of a concept's three fields in the knowledge framework. */
export interface ConceptFieldLabels {
  explain: string;
  scene: string;
  steps: string;
}

export const CONCEPT_FIELD_LABELS: Record<DomainId, ConceptFieldLabels> = {
  business: { explain: "定义", scene: "适用场景", steps: "操作步骤" },
  literature: { explain: "情感基调", scene: "关键转折点", steps: "意象出现的位置" },
  philosophy: { explain: "学术定义", scene: "在论证中的作用", steps: "继承/反叛的既有概念" },
  tech: { explain: "一句话解释", scene: "底层逻辑（解决什么难题）", steps: "最佳实践" },
};

/** The verbs a mind map's edges must use. */
export const RELATION_VERBS: Record<DomainId, string> = {
  business: "导致 / 解决 / 转化为 / 依赖于",
  literature: "引发 / 导致 / 揭示 / 象征",
  tech: "基于 / 实现 / 应用于 / 区别于",
  philosophy: "推导自 / 对立于 / 补充了 / 演变为",
};
