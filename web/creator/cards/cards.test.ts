import { describe, expect, it } from "vitest";
import type { AssetConcept, AssetMethod, AssetQuote, AssetScene, BookAssets } from "../assets/types";
import { assembleAssets } from "../bank/coverage";
import { localQuoteScore } from "../bank/score";
import { conceptForQuote, sceneForConcept } from "./concepts";
import { buildCardMaterials } from "./materials";
import { splitPainTurn } from "./splitPainTurn";
import { checkTurnFits, clipAtClause, findTurnInMaterials, resolveTurn } from "./turns";

const quote = (text: string, chapter = "第1章"): AssetQuote => ({ text, chapter, verbatim: true, score: localQuoteScore(text) });
const concept = (term: string, plain: string, chapter = "第1章"): AssetConcept => ({ term, plain, evidence: "", chapter });
const method = (action: string, chapter = "第1章", steps: string[] = []): AssetMethod => ({ action, steps, scope: chapter, chapter });
const scene = (text: string, turn = "", chapter = "第1章"): AssetScene => ({ text, turn, chapter, platform: "both" });

function bank(parts: Partial<Pick<BookAssets, "quotes" | "methods" | "concepts" | "scenes">>, thesis = ""): BookAssets {
  return assembleAssets({ domain: "通用", thesis }, { concepts: [], methods: [], quotes: [], scenes: [], cases: [], ...parts }, 2);
}

describe("splitPainTurn", () => {
  it.each<[string, string, string]>([
    ["加班到深夜还是做不完——其实问题在于任务太多了", "加班到深夜还是做不完", "其实问题在于任务太多了"],
    ["其实我很累，因为每天加班", "其实我很累，因为每天加班", ""],
    ["工作很累｜转机：学会拒绝", "工作很累｜转机：学会拒绝", ""],
    ["每天都在假装很忙的样子｜转机：把最重要的事放在早上", "每天都在假装很忙的样子", "把最重要的事放在早上"],
    ["孩子写作业总是拖到半夜。但是打骂只会让他更怕作业", "孩子写作业总是拖到半夜", "但是打骂只会让他更怕作业"],
    ["  只有一句抱怨  ", "只有一句抱怨", ""],
  ])("%s", (text, pain, turn) => {
    expect(splitPainTurn(text)).toEqual({ pain, turn });
  });
});

describe("checkTurnFits", () => {
  it.each<[string, string, string, boolean]>([
    ["shares words", "孩子写作业总是拖到半夜", "写作业拖延是因为任务太大", true],
    ["changes the subject", "孩子写作业总是拖到半夜", "投资要有长期的耐心才行", false],
    ["brings in 情绪 on a single shared bigram", "工作做不完天天加班", "加班的根源是情绪没有处理", false],
    ["a question opener is not shared ground", "你是不是也这样：总在深夜刷手机", "你是不是也想早点睡觉呢", false],
    ["a turn under six code points", "孩子写作业总是拖到半夜", "写作业太难", false],
  ])("%s", (_, pain, turn, ok) => {
    expect(checkTurnFits(pain, turn).ok).toBe(ok);
  });
});

describe("clipAtClause", () => {
  const sixty = "甲".repeat(19) + "，" + "乙".repeat(29) + "，" + "丙".repeat(10);
  it.each<[string, number, string]>([
    [sixty, 54, sixty.slice(0, 49)],
    ["短句子，", 54, "短句子"],
    ["省略号结尾……", 54, "省略号结尾"],
    ["一".repeat(60), 54, "一".repeat(54)],
  ])("%#", (text, limit, want) => {
    expect(clipAtClause(text, limit)).toBe(want);
  });
});

describe("turns from the material", () => {
  const assets = bank({
    methods: [method("把写作业拆成三个小任务来完成", "第1章"), method("写作业前先把书桌收拾干净", "第2章")],
    quotes: [quote("其实投资最重要的是长期耐心", "第1章")],
  });

  it("replaces a turn that changes the subject by a same-chapter method that shares words", () => {
    const s = scene("孩子写作业总是拖到半夜", "投资要有长期的耐心才行");
    expect(resolveTurn(assets, s)).toBe("把写作业拆成三个小任务来完成");
    expect(buildCardMaterials({ ...assets, scenes: [s] }, "书", "作者").pains).toEqual([{ pain: "孩子写作业总是拖到半夜", turn: "把写作业拆成三个小任务来完成", book: "书", author: "作者", chapter: "第1章" }]);
  });

  it("drops the turn when nothing in the material fits", () => {
    expect(resolveTurn(assets, scene("周末总是睡到中午——其实投资要有长期耐心"))).toBe("");
    expect(findTurnInMaterials(null, "孩子写作业", "")).toBe("");
  });

  it("keeps a scene's own turn that fits", () => {
    expect(resolveTurn(assets, scene("孩子写作业总是拖到半夜——其实写作业拖延是任务太大"))).toBe("其实写作业拖延是任务太大");
  });
});

describe("conceptForQuote", () => {
  const concepts = [
    concept("心流", "全神贯注投入一件事、忘记时间流逝的状态", "第2章"),
    concept("延迟满足", "为了更大的长远回报而放弃眼前的小满足，写作业也一样", "第1章"),
    concept("短", "太短的解释", "第1章"),
  ];
  const assets = bank({ concepts });

  it.each<[string, string, string, string | null]>([
    ["a quote of 7 code points", "进入心流的状态", "第2章", null],
    ["the term beats a same-chapter concept that overlaps more", "心流让写作业不再是为了眼前的满足", "第1章", "心流"],
    ["the only same-chapter concept", "今天一定要把这件事做完才能休息", "第1章", "延迟满足"],
    ["nothing shared and no chapter", "今天一定要把这件事做完才能休息", "", null],
  ])("%s", (_, text, chapter, term) => {
    expect(conceptForQuote(assets, text, chapter)?.term ?? null).toBe(term);
  });

  it("gives quotes their note and plain words in the materials", () => {
    const m = buildCardMaterials(bank({ concepts, quotes: [quote("心流让人忘记时间，只剩下眼前这一件事", "第2章")] }), "书", "");
    expect(m.quotes).toEqual([{ text: "心流让人忘记时间，只剩下眼前这一件事", chapter: "第2章", note: "心流", plain: "全神贯注投入一件事、忘记时间流逝的状态" }]);
  });
});

describe("sceneForConcept", () => {
  it("takes the scene sharing at least 8 characters, ended as a sentence", () => {
    const assets = bank({ scenes: [scene("完全无关的一句"), scene("写作业时全神贯注，忘记了时间，一抬头天都黑了")] });
    expect(sceneForConcept(assets, "心流", "全神贯注投入一件事、忘记时间流逝的状态")).toBe("写作业时全神贯注，忘记了时间，一抬头天都黑了。");
    expect(sceneForConcept(assets, "延迟满足", "放弃眼前")).toBe("");
  });
});
