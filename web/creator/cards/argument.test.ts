import { describe, expect, it } from "vitest";
import type { AssetQuote, BookAssets } from "../assets/types";
import { assembleAssets } from "../bank/coverage";
import { buildArgumentInput, planArgumentForCopy, planArgumentLocal, quoteGist } from "./argumentLocal";
import { parseArgumentPlan } from "./argumentPlan";
import { chapterNumber, looksLikeClaim } from "./argumentQuotes";
import { bankDocuments, buildCopyProfile, buildIdfModel, scoreRelevance } from "./argumentRelevance";

const q = (text: string, chapter: string, total = 5, verbatim = true): AssetQuote => ({
  text,
  chapter,
  verbatim,
  score: { visual: 0, emotion: 0, insight: 0, action: 0, total, level: "可用", scoredBy: "model" },
});

const POOL = [
  q("焦虑是身体发出的信号，提醒你关心一件事。", "第1章", 9),
  q("面对焦虑，先承认它，再看它指向哪里。", "第1章", 7),
  q("把焦虑写下来，它就从一团雾变成一张清单。", "第1章", 6),
  q("真正的休息不是躺平，而是换一种方式用脑。", "第1章", 4),
  q("复利的本质是时间，投资最怕频繁交易。", "第5章", 8),
];

const bank = (parts: Partial<Pick<BookAssets, "quotes" | "concepts">>): BookAssets =>
  assembleAssets({ domain: "心理", thesis: "" }, { concepts: [], methods: [], quotes: [], scenes: [], cases: [], ...parts }, 5);

const reply = (o: unknown) => "```json\n" + JSON.stringify(o) + "\n```";
const body = (n: number) => "解".repeat(n);

describe("parseArgumentPlan", () => {
  it.each<[string, unknown, number[] | null]>([
    ["the fixed title as a ref", { quoteRefs: [0, 2], bodies: [body(60), body(60)] }, null],
    ["a repeated ref", { quoteRefs: [2, 2], bodies: [body(60), body(60)] }, null],
    ["a ref past the pool", { quoteRefs: [5], bodies: [body(60)] }, null],
    ["a ref written as digits", { quoteRefs: ["3"], bodies: [body(60)] }, [3]],
    ["a fractional ref, truncated", { quoteRefs: [1.7], bodies: [body(60)] }, [1]],
    ["refs and bodies of different lengths", { quoteRefs: [1, 2], bodies: [body(60)] }, null],
    ["four refs", { quoteRefs: [1, 2, 3, 1], bodies: [1, 2, 3, 4].map(() => body(60)) }, null],
    ["a second body of 39 characters", { quoteRefs: [1, 2], bodies: [body(60), body(39)] }, null],
    ["a ref from another chapter sharing too little", { quoteRefs: [4], bodies: [body(60)] }, null],
  ])("%s", (_, answer, refs) => {
    expect(parseArgumentPlan(reply(answer), POOL)?.refs ?? null).toEqual(refs);
  });

  it("cuts long bodies, keeps headlines only one per ref, and trims the thread", () => {
    const plan = parseArgumentPlan(reply({ thread: " 一条线 ", quoteRefs: [1, 2, 3], bodies: [body(200), body(40), body(41)], headlines: ["钩子一", "钩子二"] }), POOL)!;
    expect(plan.bodies.map((b) => b.length)).toEqual([160, 40, 41]);
    expect(plan.headlines).toEqual([]);
    expect(plan.thread).toBe("一条线");
    const headed = parseArgumentPlan(reply({ quoteRefs: [1], bodies: [body(60)], headlines: ["焦虑不是敌人"] }), POOL)!;
    expect(headed.headlines).toEqual(["焦虑不是敌人"]);
    expect(parseArgumentPlan("不是 JSON", POOL)).toBeNull();
  });
});

describe("argument relations", () => {
  it.each<[string, number | null]>([
    ["第12章", 12],
    ["第三章 焦虑", 3],
    ["第十二章", 12],
    ["第二十章", 20],
    ["第二十三章", 23],
    ["序言", null],
  ])("chapterNumber(%s)", (label, n) => {
    expect(chapterNumber(label)).toBe(n);
  });

  it.each<[string, boolean]>([
    ["焦虑是信号", false],
    ["焦虑是一种信号", true],
    ["他慢慢走回了家里。", true],
    ["今天下雨他慢慢走回家里", false],
  ])("looksLikeClaim(%s)", (text, claim) => {
    expect(looksLikeClaim(text)).toBe(claim);
  });

  it("reads a quote's gist from its longest plain clause", () => {
    expect(quoteGist("如果你总是焦虑得睡不着，其实身体在提醒你，有一件重要的事还没处理好")).toBe("有一件重要的事还没处理好");
    expect(quoteGist("")).toBe("书中原话，细细品");
  });
});

describe("local plans", () => {
  const assets = bank({ quotes: [...POOL, q("这是一句转述，不算原话的焦虑。", "第1章", 12, false)] });

  it("takes the best-supported short claim as the point, never a paraphrase", () => {
    const plan = planArgumentLocal(assets)!;
    expect(plan.title.chapter).toBe("第1章");
    expect(plan.title.verbatim).toBe(true);
    expect(plan.paragraphs).toHaveLength(3);
    expect(plan.paragraphs.every((p) => p.chapter === "第1章" && p !== plan.title)).toBe(true);
    expect(planArgumentLocal(bank({}))).toBeNull();
  });

  it("makes the copy's card-seed quote the point", () => {
    const seed = { pain: { scene: "", turn: "", chapter: "" }, concept: { term: "", plain: "", evidence: "", chapter: "" }, method: { steps: [], scope: "", chapter: "" }, chapter: "" };
    const plan = planArgumentForCopy(assets, { title: "写下焦虑", body: "把焦虑写下来", tags: [], cardSeed: { ...seed, quote: " 把焦虑写下来，它就从一团雾 变成一张清单。" } })!;
    expect(plan.title.text).toBe(POOL[2].text);
    expect(plan.paragraphs.map((p) => p.chapter)).toEqual(["第1章", "第1章", "第1章"]);
  });

  it("reads each supporter through an unused concept that shares its words, else its gist", () => {
    const concepts = [{ term: "焦虑日记", plain: "把焦虑写下来变成清单，一条条处理", evidence: "", chapter: "第1章" }];
    const input = buildArgumentInput(bank({ quotes: POOL.slice(0, 3), concepts }), "焦虑之书", "");
    expect(input.book).toBe("焦虑之书");
    expect("author" in input).toBe(false);
    const written = input.paragraphs.find((p) => p.quote === POOL[2].text);
    expect(written?.body).toBe(concepts[0].plain);
    expect(input.paragraphs.filter((p) => p.body === concepts[0].plain)).toHaveLength(1);
  });
});

describe("relevance", () => {
  it("scores a sentence on the copy's subject above the threshold and an unrelated one below", () => {
    const model = buildIdfModel(bankDocuments(bank({ quotes: POOL })));
    const profile = buildCopyProfile({ title: "焦虑的时候，先把它写下来", body: "焦虑像一团雾。写下来，它就变成清单。", tags: ["焦虑", "理财"] });
    expect(profile.text).toContain("焦虑");
    expect(profile.text).not.toContain("理财");
    const on = scoreRelevance(model, profile, POOL[2].text);
    const off = scoreRelevance(model, profile, POOL[4].text);
    expect(on).toBeGreaterThanOrEqual(0.18);
    expect(off).toBeLessThan(0.18);
    expect(scoreRelevance(model, profile, "  ")).toBe(0);
  });
});
