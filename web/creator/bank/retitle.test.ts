// Re-titling through the loopback cloud: the model's titles replace the pool's first ones only where they
// pass the title rules, and fewer than three usable titles leave the pool as it was.
import { afterEach, describe, expect, it } from "vitest";
import type { PoolQuote } from "../assets/types";
import { useFakeCloud } from "../../ai/cloud/testKit";
import { assembleAssets } from "./coverage";
import { isConceptNounTitle, retitleTopics } from "./retitle";
import { localQuoteScore } from "./score";
import { buildTopicPool } from "./topicPool";

const kit = useFakeCloud();
let answer = "";
const asked: string[] = [];
afterEach(() => void (asked.length = 0));
const useModel = () =>
  (kit.cloud.ai.model = (_path, body) => {
    asked.push(String(body.system));
    return answer;
  });

const texts = ["焦虑是身体在提醒你，有件事值得你关心。", "行动是焦虑最好的解药，先做五分钟。", "不要等准备好了再开始，开始了才会准备好。"];
const quotes: PoolQuote[] = texts.map((text, i) => ({ text, chapter: `第 ${i + 1} 章`, chapterNo: i + 1, verbatim: true }));
const assets = assembleAssets(
  { domain: "心理", thesis: "焦虑是信号" },
  {
    concepts: [{ term: "焦虑信号", plain: "身体的提醒", evidence: "", chapter: "" }],
    methods: [{ action: "写焦虑日记", steps: ["记下触发点"], scope: "", chapter: "" }],
    quotes: texts.map((text) => ({ text, chapter: "", verbatim: true, score: localQuoteScore(text) })),
    scenes: [{ text: "越到深夜越焦虑", turn: "", chapter: "", platform: "both" }],
    cases: [],
  },
  3,
);
const pool = buildTopicPool(assets, [], "焦虑的意义");

describe("retitleTopics", () => {
  it("takes the usable titles, maps angles, matches quotes and tops up to five in pool order", async () => {
    useModel();
    answer = JSON.stringify([
      { angle: "痛点", title: "「30岁的我」每晚失眠到两点", concept: "失眠的人", forWhom: " 加班族 ", quote: "行动是焦虑最好的解药" },
      { angle: "概念", title: "焦虑的本质", concept: "x" },
      { angle: "方法", title: "我每天写五分钟焦虑日记，一个月后", method: "写五分钟" },
      { angle: "金句", title: "假设你一直很焦虑怎么办呢" },
      { angle: "随便", title: "妈妈总说我想太多，直到我读了这本书" },
    ]);
    const out = (await retitleTopics(pool, "焦虑的意义", "psychology", quotes, "要点"))!;
    expect(asked[0]).toBe("你是小红书选题策划。严格只输出一个 JSON 数组，不要解释、不要 markdown 围栏。");
    expect(out.items.map((t) => [t.id, t.type, t.angle, t.title])).toEqual([
      ["t1", "痛点解决", pool.items[0].angle, "30岁的我每晚失眠到两点"],
      ["t3", "方法清单", pool.items[2].angle, "我每天写五分钟焦虑日记，一个月后"],
      ["t5", pool.items[4].type, pool.items[4].angle, "妈妈总说我想太多，直到我读了这本书"],
      ["t2", pool.items[1].type, pool.items[1].angle, pool.items[1].title],
      ["t4", pool.items[3].type, pool.items[3].angle, pool.items[3].title],
    ]);
    expect(out.items[0]).toMatchObject({ hook: "失眠的人", forWhom: "加班族", quote: texts[1], cta: pool.items[0].cta });
    expect(out.items[1]).toMatchObject({ method: "写五分钟", hook: pool.items[2].hook, quote: pool.items[2].quote });
    expect(out.rich).toBe(pool.rich);
    expect(Object.values(out.counts).reduce((a, b) => a + b)).toBe(5);
  });

  it.each<[string, string]>([
    ["two usable entries", JSON.stringify([{ angle: "痛点", title: "30岁的我每晚失眠到两点" }, { angle: "痛点", title: "我每天写五分钟焦虑日记" }, { angle: "x", title: "短" }])],
    ["a repeated title", JSON.stringify([1, 2, 3].map(() => ({ angle: "痛点", title: "30岁的我每晚失眠到两点" })))],
    ["a reply that is not an array", "好的"],
  ])("gives nothing for %s", async (_, reply) => {
    useModel();
    answer = reply;
    expect(await retitleTopics(pool, "焦虑的意义", "psychology", quotes, "")).toBeNull();
  });

  it("gives nothing for a failing service, an empty pool or an empty quote pool", async () => {
    kit.cloud.ai.scriptNext("/api/ai/chat", { status: 503, contentType: "application/json", pieces: ["{}"] });
    expect(await retitleTopics(pool, "书", "general", quotes, "")).toBeNull();
    useModel();
    expect(await retitleTopics(pool, "书", "general", [], "")).toBeNull();
    expect(await retitleTopics({ ...pool, items: [] }, "书", "general", quotes, "")).toBeNull();
    expect(asked).toHaveLength(0);
  });
});

describe("concept-noun titles", () => {
  it.each<[string, boolean]>([
    ["焦虑的本质", true],
    ["孩子焦虑的本质", false],
    ["自律与自由", true],
    ["自律与自由，我选了后者", false],
    ["王医生的三个忠告", true],
    ["孩子一写作业就要上厕所", false],
  ])("%s", (title, noun) => {
    expect(isConceptNounTitle(title)).toBe(noun);
  });
});
