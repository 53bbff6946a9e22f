// The model's argument plan through the loopback cloud: a plan within the contract is used, anything else
// leaves the local plan.
import { afterEach, describe, expect, it } from "vitest";
import type { AssetQuote, BookAssets } from "../assets/types";
import { useFakeCloud } from "../../ai/cloud/testKit";
import { assembleAssets } from "../bank/coverage";
import { planArgumentImages } from "./argumentPlan";

const kit = useFakeCloud();
let answer = "";
const asked: { system: string; user: string }[] = [];

const q = (text: string, chapter: string, total: number): AssetQuote => ({ text, chapter, verbatim: true, score: { visual: 0, emotion: 0, insight: 0, action: 0, total, level: "可用", scoredBy: "model" } });
const quotes = [
  q("焦虑是身体发出的信号，提醒你关心一件事。", "第1章", 9),
  q("面对焦虑，先承认它，再看它指向哪里。", "第1章", 7),
  q("把焦虑写下来，它就从一团雾变成一张清单。", "第1章", 6),
];
const assets: BookAssets = assembleAssets(
  { domain: "心理", thesis: "焦虑是信号" },
  { concepts: [{ term: "焦虑日记", plain: "把焦虑写下来变成清单", evidence: "", chapter: "第1章" }], methods: [], quotes, scenes: [], cases: [] },
  3,
);

function useModel() {
  kit.cloud.ai.model = (_path, body) => {
    asked.push({ system: String(body.system), user: String(body.user) });
    return answer;
  };
}
afterEach(() => {
  asked.length = 0;
});

describe("planArgumentImages", () => {
  it("uses a plan within the contract: the fixed point, supporters by index, readings and headlines", async () => {
    useModel();
    answer = JSON.stringify({ thread: "焦虑是信号，读懂它再行动", quoteRefs: [2, 1], bodies: ["读".repeat(120), "懂".repeat(90)], headlines: ["写下来就不慌", "先承认焦虑"] });
    const plan = await planArgumentImages(assets, "焦虑之书", "某人");
    const pool = asked[0].user;
    const title = pool.match(/标题已固定为 pool\[0\]：(.*)（/)![1];
    const lines = pool.split("\n").filter((l) => /^\d+\. \[第1章\] /.test(l) && l.includes("（评分"));
    const byIndex = (i: number) => lines[i].replace(/^\d+\. \[第1章\] /, "").replace(/（评分 \d+）$/, "");
    expect(plan).toEqual({
      usedAI: true,
      thread: "焦虑是信号，读懂它再行动",
      headlines: ["写下来就不慌", "先承认焦虑"],
      input: {
        title,
        titleChapter: "第1章",
        paragraphs: [
          { quote: byIndex(2), body: "读".repeat(120), chapter: "第1章" },
          { quote: byIndex(1), body: "懂".repeat(90), chapter: "第1章" },
        ],
        book: "焦虑之书",
        author: "某人",
      },
    });
    expect(byIndex(0)).toBe(title);
    expect(pool).toContain("书名：《焦虑之书》  作者：某人");
    expect(asked[0].system).toContain("方案甲·单主线贯通");
  });

  it.each<[string, string]>([
    ["an answer that is not JSON", "好的，我来挑选"],
    ["an answer that picks the title", JSON.stringify({ quoteRefs: [0], bodies: ["读".repeat(60)] })],
  ])("keeps the local plan for %s", async (_, text) => {
    useModel();
    answer = text;
    const plan = await planArgumentImages(assets, "焦虑之书", "");
    expect(plan.usedAI).toBe(false);
    expect(plan.headlines).toEqual([]);
    expect(plan.input.title).toBeTruthy();
    expect(quotes.map((x) => x.text)).toContain(plan.input.title);
  });

  it("does not ask the model without a material bank or with a one-quote pool", async () => {
    useModel();
    expect((await planArgumentImages(null, "书", "")).input).toEqual({ title: "", titleChapter: "", paragraphs: [], book: "书" });
    const single = await planArgumentImages({ ...assets, quotes: quotes.slice(0, 1) }, "书", "");
    expect(single.usedAI).toBe(false);
    expect(asked).toHaveLength(0);
  });

  it("keeps the local plan when the service fails", async () => {
    kit.cloud.ai.scriptNext("/api/ai/chat", { status: 503, contentType: "application/json", pieces: ["{}"] });
    expect((await planArgumentImages(assets, "书", "")).usedAI).toBe(false);
  });
});
