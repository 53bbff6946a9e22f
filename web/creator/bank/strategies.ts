// The orders a topic list can be shown in: pool order, or by a weight per topic type (lower first).

export type TopicStrategyId = "balance" | "viral" | "howto" | "quote";

export interface TopicStrategy {
  id: TopicStrategyId;
  label: string;
  /** by topic type; a type without a weight counts 9 */
  weights: Record<string, number>;
}

const weighted = (types: string) => Object.fromEntries(types.split(" ").map((t, i) => [t, i]));

export const TOPIC_STRATEGIES: TopicStrategy[] = [
  { id: "balance", label: "均衡", weights: {} },
  { id: "viral", label: "爆款优先", weights: weighted("认知反转 金句共鸣 方法清单 概念解释 案例 场景 观点 故事") },
  { id: "howto", label: "干货优先", weights: weighted("方法清单 概念解释 案例 场景 认知反转 金句共鸣 观点 故事") },
  { id: "quote", label: "金句优先", weights: weighted("金句共鸣 认知反转 方法清单 概念解释 案例 场景 观点 故事") },
];

/** The topics in the strategy's order; ties, and the balanced strategy, keep pool order. */
export function orderTopics<T extends { type: string }>(topics: T[], strategy: TopicStrategyId): T[] {
  const weights = TOPIC_STRATEGIES.find((s) => s.id === strategy)?.weights ?? {};
  const w = (t: T) => weights[t.type] ?? 9;
  return [...topics].sort((a, b) => w(a) - w(b));
}
