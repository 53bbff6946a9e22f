import { describe, expect, it } from "vitest";
import type { PoolQuote } from "../assets/types";
import { XHS_TOPIC_VOICE } from "./blocks";
import { buildTopicPlanPrompt, parseTopicPlan, TOPIC_PLAN_SYSTEM } from "./topicPlan";

const POOL: PoolQuote[] = [
  { text: "拖延不是懒，是害怕做不好。", chapter: "第一章", chapterNo: 1, verbatim: true },
  { text: "行动会带来动力，而不是相反。", chapter: "第二章", chapterNo: 2, verbatim: false },
];

describe("buildTopicPlanPrompt", () => {
  it.each([
    ["business", 5, "问题场景 → 核心模型 → 反直觉结论 → 行动清单 → 避坑提醒"],
    ["science", 3, "常识误区 → 关键实验 → 反常识结论"],
    ["novel", 2, "认知冲击 → 情绪共鸣"],
    [undefined, 5, "认知冲击 → 情绪共鸣 → 具体方法 → 关系与处境 → 自我成长"],
  ])("%s unfolds along its angles", (category, count, angles) => {
    const text = buildTopicPlanPrompt("掌控习惯", category, POOL, "要点", count);
    expect(text.split("\n").slice(0, 2)).toEqual([
      `你是小红书选题策划。为《掌控习惯》规划 ${count} 条读书笔记的系列选题。`,
      `系列角度按这个顺序展开（一条一焦点，互不重复）：${angles}。`,
    ]);
  });

  it("numbers the pool, marks paraphrases and asks for a JSON array", () => {
    const text = buildTopicPlanPrompt("掌控习惯", "psychology", POOL, "要点");
    expect(text).toContain("【金句池（选题里的 quote 字段必须从这里原样选）】\n1. 拖延不是懒，是害怕做不好。\n2. 行动会带来动力，而不是相反。（转述）\n【全书要点（只作参考，禁止引入其中没有的事实）】\n要点\n");
    expect(text).toContain(`${XHS_TOPIC_VOICE}\n严格只输出一个 JSON 数组（不要解释、不要 markdown 围栏）：\n[{"angle"`);
  });

  it("is asked with the topic voice and the planner's role inside the 小红书 blocks", () => {
    expect(TOPIC_PLAN_SYSTEM).toContain(`${XHS_TOPIC_VOICE}\n你是小红书选题策划。严格只输出一个 JSON 数组，不要解释、不要 markdown 围栏。`);
    expect(TOPIC_PLAN_SYSTEM).toContain("xhs-quality-1");
    expect(TOPIC_PLAN_SYSTEM).toContain("xhs-empathy-1");
  });
});

describe("parseTopicPlan", () => {
  const one = (fields: Record<string, unknown>) => parseTopicPlan(JSON.stringify([{ angle: "认知重构", ...fields }]), POOL)[0];

  it.each([
    ["a quote that differs only in spaces keeps the pool sentence", { quote: " 拖延不是懒， 是害怕做不好。" }, "quote", POOL[0].text],
    ["a quote with a leading mark keeps it too", { quote: "“行动会带来动力，而不是相反。" }, "quote", POOL[1].text],
    ["a quote not in the pool is emptied", { quote: "书里没有的一句话。" }, "quote", ""],
    ["an angle of 15 characters is cut to 12", { angle: "一二三四五六七八九十一二三四五" }, "angle", "一二三四五六七八九十一二"],
    ["a title is cut to 20", { title: "题".repeat(25) }, "title", "题".repeat(20)],
    ["a concept is cut to 40", { concept: "概".repeat(45) }, "concept", "概".repeat(40)],
    ["a method is cut to 80", { method: "法".repeat(90) }, "method", "法".repeat(80)],
    ["forWhom may come as for, cut to 30", { for: "人".repeat(35) }, "forWhom", "人".repeat(30)],
    ["a missing field is an empty string", {}, "method", ""],
  ])("%s", (_name, fields, key, want) => {
    expect(one(fields)[key as keyof ReturnType<typeof one>]).toBe(want);
  });

  it("keeps at most six topics with an angle, from a fenced array or an object's array", () => {
    const items = Array.from({ length: 8 }, (_, i) => ({ angle: i === 1 ? " " : `角度${i}` }));
    expect(parseTopicPlan("```json\n" + JSON.stringify(items) + "\n```", POOL).map((t) => t.angle)).toEqual(["角度0", "角度2", "角度3", "角度4", "角度5", "角度6"]);
    expect(parseTopicPlan({ topics: [{ angle: "甲" }, "x", null] }, POOL).map((t) => t.angle)).toEqual(["甲"]);
    expect(parseTopicPlan("没有选题", POOL)).toEqual([]);
  });
});
