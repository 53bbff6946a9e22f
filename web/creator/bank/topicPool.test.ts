import { describe, expect, it } from "vitest";
import type { AssetQuote, BookAssets } from "../assets/types";
import { assembleAssets } from "./coverage";
import { isCritiqueBody } from "./critique";
import { localQuoteScore } from "./score";
import { orderTopics, TOPIC_STRATEGIES, type TopicStrategyId } from "./strategies";
import { buildTopicPool, topicToBrief } from "./topicPool";

const quote = (text: string, total: number): AssetQuote => ({ text, chapter: "第 1 章", verbatim: true, score: { ...localQuoteScore(text), total } });

function bank(parts: Partial<Pick<BookAssets, "quotes" | "methods" | "concepts" | "scenes">>, thesis = ""): BookAssets {
  return assembleAssets({ domain: "心理 · 成长", thesis }, { concepts: [], methods: [], quotes: [], scenes: [], cases: [], ...parts }, 3);
}

const Q = [quote("低分的一句话。后半句", 2), quote("高分的一句话！后半句", 9), quote("中分的一句话；后半句", 5)];

describe("buildTopicPool", () => {
  it("makes 金句共鸣 ×3, 读书复盘 and 口播视频 ×2 from three quotes alone", () => {
    const pool = buildTopicPool(bank({ quotes: Q }), [], "焦虑的意义");
    expect(pool.items.map((t) => [t.id, t.type, t.platform, t.title])).toEqual([
      ["t1", "金句共鸣", "xhs", "高分的一句话！后半句"],
      ["t2", "金句共鸣", "xhs", "中分的一句话；后半句"],
      ["t3", "金句共鸣", "xhs", "低分的一句话。后半句"],
      ["t4", "读书复盘", "xhs", "读完《焦虑的意义》我最大的改变"],
      ["t5", "口播视频", "douyin", "「高分的一句话！后半句」"],
      ["t6", "口播视频", "douyin", "「中分的一句话；后半句」"],
    ]);
    expect(pool.rich).toBe(false);
    expect(pool.counts).toEqual({ 认知反转: 0, 金句共鸣: 3, 方法清单: 0, 概念解释: 0, 痛点解决: 0, 读书复盘: 1, 口播视频: 2 });
    expect(pool.items[3]).toMatchObject({ hook: "这本书最想告诉你的一件事", quote: "高分的一句话！后半句", corePoint: "" });
  });

  it("titles every reversal from the single quote's first sentence and skips a 金句 with a taken title", () => {
    const pool = buildTopicPool(bank({ quotes: [Q[1]] }), ["疑点一二三四五六七八", "疑点二", "疑点三", "疑点四", "疑点五"], "");
    const reversals = pool.items.filter((t) => t.type === "认知反转");
    expect(reversals.map((t) => [t.title, t.hook, t.quote])).toEqual(["一", "二", "三", "四"].map((n) => ["高分的一句话", n === "一" ? "疑点一二三四五六七八" : `疑点${n}`, "高分的一句话！后半句"]));
    expect(pool.counts.金句共鸣).toBe(1);
  });

  it("falls back to the doubt for the title when there is no quote, and fills a full pool of 17", () => {
    const methods = [1, 2, 3].map((i) => ({ action: `方法${i}`, steps: i === 1 ? ["甲", "乙"] : [], scope: "", chapter: "" }));
    const concepts = [1, 2, 3].map((i) => ({ term: `概念${i}`, plain: `解释${i}`, evidence: "", chapter: "" }));
    const scenes = [1, 2, 3].map((i) => ({ text: `场景${i}`, turn: "", chapter: "", platform: "both" as const }));
    const empty = buildTopicPool(bank({}), ["这是一条值得质疑的观点"], "");
    expect(empty.items[0]).toMatchObject({ type: "认知反转", title: "这是一条值得质疑的观点", quote: "", platform: "both" });
    expect(empty.items[1]).toMatchObject({ type: "读书复盘", title: "读完《心理·成长》我最大的改变" });
    const full = buildTopicPool(bank({ quotes: [...Q, quote("第四句话", 1)], methods, concepts, scenes }, "核心命题"), ["一", "二", "三", "四"], "书");
    expect(full.items).toHaveLength(17);
    expect(full.rich).toBe(true);
    const method = full.items.find((t) => t.type === "方法清单")!;
    expect(method).toMatchObject({ hook: "很多人卡在这一步：方法1", method: "方法1：甲、乙" });
    expect(full.items.filter((t) => t.type === "方法清单")[1].method).toBe("方法2");
    expect(full.items.find((t) => t.type === "概念解释")).toMatchObject({ title: "什么是「概念1」", concept: "概念1", corePoint: "解释1" });
    expect(full.items.filter((t) => t.type === "口播视频").at(-1)).toMatchObject({ hook: "场景1", quote: "", corePoint: "场景1" });
    expect(topicToBrief(method)).toEqual({ angle: "方法清单", title: "方法1", concept: "", quote: "", method: "方法1：甲、乙", forWhom: "" });
  });
});

describe("TOPIC_STRATEGIES", () => {
  const types = ["读书复盘", "金句共鸣", "方法清单", "认知反转", "概念解释", "痛点解决"].map((type) => ({ type }));
  it.each<[string, string[]]>([
    ["balance", ["读书复盘", "金句共鸣", "方法清单", "认知反转", "概念解释", "痛点解决"]],
    ["viral", ["认知反转", "金句共鸣", "方法清单", "概念解释", "读书复盘", "痛点解决"]],
    ["howto", ["方法清单", "概念解释", "认知反转", "金句共鸣", "读书复盘", "痛点解决"]],
    ["quote", ["金句共鸣", "认知反转", "方法清单", "概念解释", "读书复盘", "痛点解决"]],
  ])("%s orders by weight, unweighted types last in pool order", (id, want) => {
    expect(orderTopics(types, id as TopicStrategyId).map((t) => t.type)).toEqual(want);
  });

  it("labels the four strategies", () => {
    expect(TOPIC_STRATEGIES.map((s) => s.label)).toEqual(["均衡", "爆款优先", "干货优先", "金句优先"]);
  });
});

describe("critique test", () => {
  const pad = (s: string, n: number) => s + "好".repeat(n - s.replace(/\s+/g, "").length);
  it.each<[string, string, boolean]>([
    ["79 plain characters", pad("", 79), true],
    ["79 characters with spaces between", pad("我 你 我 你", 79) + "   \n", true],
    ["80 plain characters", pad("", 80), false],
    ["a critique word and two addresses", pad("本书认为我们你", 80), true],
    ["a critique word and three addresses (我们 counts once)", pad("论证我们我你", 80), false],
  ])("%s", (_, body, rejected) => {
    expect(isCritiqueBody(body)).toBe(rejected);
  });
});
