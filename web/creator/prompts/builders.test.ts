import { describe, expect, it } from "vitest";
import type { PoolQuote } from "../assets/types";
import { getPlatform } from "../platforms/table";
import type { CopyRequest, TopicBrief } from "../platforms/types";
import { CARD_SEED_BLOCK, XHS_EMPATHY_SHORT, XHS_VOICE_SHORT } from "./blocks";
import { buildQuickNotePrompt, buildQuickOneShotPrompt } from "./note";
import { quotePoolSection } from "./shared";

const POOL: PoolQuote[] = [
  { text: "拖延不是懒，是害怕做不好。", chapter: "第一章", chapterNo: 1, verbatim: true },
  { text: "行动会带来动力，而不是相反。", chapter: "第 2 章", chapterNo: 2, verbatim: false },
];
const topic = (t: Partial<TopicBrief> = {}): TopicBrief => ({ angle: "认知重构", title: "", concept: "", quote: "", method: "", forWhom: "", ...t });
const request = (r: Partial<CopyRequest> = {}): CopyRequest => ({
  bookTitle: "掌控习惯",
  topic: topic(),
  quotes: POOL,
  brief: "第一章：习惯是复利。",
  category: "psychology",
  index: 2,
  total: 5,
  persona: "调用方的人设",
  style: "调用方的风格",
  styleProfile: "创作者画像",
  ...r,
});
const prompt = (id: string, r: Partial<CopyRequest> = {}) => getPlatform(id).buildCopyPrompt(request(r));
const lines = (text: string) => text.split("\n");

describe("quotePoolSection", () => {
  it("numbers the pool, marks paraphrases and ends with the brief", () => {
    expect(quotePoolSection(POOL, "要点")).toBe(
      [
        "【金句池（优先引用其中的原句，用「」包住）】",
        "1. 拖延不是懒，是害怕做不好。",
        "2. 行动会带来动力，而不是相反。（转述，引用时要改写成自己的话）",
        "【全书要点（只作背景，禁止引入其中没有的事实）】",
        "要点",
      ].join("\n"),
    );
  });
});

describe("the platform prompts", () => {
  it.each([
    ["xiaohongshu", "你是小红书爆款读书博主。为《掌控习惯》写系列笔记的第 2/5 条，可直接发布。"],
    ["zhihu", "你是知乎高赞答主。为《掌控习惯》写一篇系列长文的第 2/5 篇，可直接粘贴发布。"],
    ["weibo", "你是微博读书博主。为《掌控习惯》写一条短文（第 2/5 条），发出来就有互动。"],
    ["douban", "你是豆瓣书评人（写书评短章，真诚、有个人体感，不煽情、不说教）。为《掌控习惯》写一条短文（第 2/5 条），发出来就有互动。"],
    ["douyin", "你是抖音知识口播博主。为《掌控习惯》写一条抖音口播脚本（第 2/5 条），照着念就能拍。"],
  ])("%s opens with the row's persona", (id, first) => {
    expect(lines(prompt(id))[0]).toBe(first);
  });

  it.each([
    ["zhihu", "· 正文严格控制在 2470 字以内（平台硬上限 2500 字"],
    ["wechat", "· 正文严格控制在 1470 字以内（平台硬上限 1500 字"],
    ["weibo", "· 正文控制在 210 字以内（平台硬上限 220 字）"],
    ["douban", "· 正文控制在 590 字以内（平台硬上限 600 字）"],
  ])("%s asks for its body limit", (id, line) => {
    expect(prompt(id)).toContain(line);
  });

  it("article rows write in their own style and end with the style profile", () => {
    const text = prompt("jianshu");
    expect(text).toContain("【行文风格】平和、舒展、有文学感；适度抒情，引用原句，不急于下结论。");
    expect(text).not.toContain("调用方的风格");
    expect(text.endsWith("}\n\n创作者画像")).toBe(true);
  });

  it.each(["xiaohongshu", "weibo", "douyin"])("%s ends with the caller's style", (id) => {
    expect(prompt(id).endsWith("}\n\n调用方的风格")).toBe(true);
    expect(prompt(id, { style: " " }).endsWith("}")).toBe(true);
  });

  it.each([
    ["xiaohongshu", "· 本书类型：心理 · 成长"],
    ["toutiao", "· 本书类型：心理 · 成长"],
    ["douyin", "· 本书类型：心理 · 成长"],
  ])("%s names the category's taste", (id, line) => {
    expect(prompt(id)).toContain(line);
    expect(getPlatform(id).buildCopyPrompt({ ...request(), category: undefined as never })).toContain("· 本书类型：通用");
  });

  it.each([
    ["without a method the step is skipped when the book has none", topic(), "书里没有明确方法，这一段整段跳过。"],
    ["with a method it names the method", topic({ method: "先做五分钟" }), "把「先做五分钟」展开成马上能做的动作。"],
  ])("note: %s", (_name, t, line) => {
    expect(prompt("xiaohongshu", { topic: t })).toContain(line);
  });

  it("the note uses the given title word for word, the fallbacks of missing fields and the doubt", () => {
    const text = prompt("xiaohongshu", { topic: topic({ title: "35 岁被裁那天" }), doubt: "努力就会有回报" });
    expect(text).toContain("\n本条角度：认知重构；主打名词：自选书中概念；适合人群：自定。\n【本条标题 · 必须逐字使用，不得另起】35 岁被裁那天\n");
    expect(text).toContain("【反常识弹药（来自「值得质疑」）】努力就会有回报");
    expect(text).toContain("「如果你也是那个在一线城市硬扛的年轻人……」");
    expect(text).toContain("8. 标签：3-6 个，不带 # 号；其中一个必须是 QUILLMAR读书笔记（品牌标签，原样写）。");
    expect(text).toContain(`${XHS_VOICE_SHORT}\n${XHS_EMPATHY_SHORT}\n${CARD_SEED_BLOCK}\n【配图文字：一次写完，别让程序再猜】`);
    for (const key of ['"title"', '"body"', '"tags"', '"usedQuotes"', '"cards"', '"headline"', '"digest"', '"card_seed"']) expect(text).toContain(key);
    expect(prompt("xiaohongshu")).not.toContain("【本条标题");
    expect(prompt("xiaohongshu")).not.toContain("反常识弹药");
  });

  it("the article asks for the method section only when there is a method", () => {
    expect(prompt("wechat", { topic: topic({ method: "每天写三行" }) })).toContain("## 三、可以怎么做：把「每天写三行」展开");
    expect(prompt("wechat")).toContain("## 三、延伸思考");
    expect(prompt("wechat", { topic: topic({ title: "方向" }) })).toContain("\n标题方向（可润色）：方向\n");
  });

  it("the script hook follows the doubt when there is one", () => {
    expect(prompt("douyin", { doubt: "越努力越焦虑" })).toContain("「大众都以为 X → 这本书恰恰推翻了 X → 其实真相是 Y」，素材来自：越努力越焦虑");
    expect(prompt("douyin")).toContain("用第二人称「你是不是……」");
    expect(prompt("douyin")).toContain("给 1 个思考角度。");
    expect(prompt("douyin", { topic: topic({ method: "睡前读十页" }) })).toContain("给 1 个马上能做的动作。");
  });

  it("the micro prompt leaves the title empty in its contract", () => {
    expect(prompt("weibo")).toContain('{"title":"（可空字符串）"');
  });
});

describe("the quick studio's prompts", () => {
  it("a series post: fixed persona, a title direction, paraphrases marked, no brand tag, a card seed and no style", () => {
    const text = buildQuickNotePrompt("掌控习惯", topic({ title: "别再骂自己懒" }), POOL, "要点", "business", 1, 3);
    expect(lines(text)[0]).toBe("你是小红书爆款读书博主。为《掌控习惯》写系列笔记的第 1/3 条，可直接发布。");
    expect(text).toContain("\n标题方向（可润色但保持钩子）：别再骂自己懒\n【金句池】\n1. 拖延不是懒，是害怕做不好。\n2. 行动会带来动力，而不是相反。（转述，引用时要改写成自己的话，不要当原句）\n");
    expect(text).toContain("· category 取材倾向：商业 · 经管——钩子与金句的口味按这个类型的读者来。");
    expect(text).toContain("· 正文 300-700 字");
    expect(text).not.toContain("QUILLMAR");
    expect(text).not.toContain('"cards"');
    expect(text.endsWith('"steps":["动作1","动作2","动作3"],"scope":"…"},"quote":"从原句池逐字复制"}}')).toBe(true);
  });

  it("a single post lists each quote with its chapter and asks for two steps", () => {
    const text = buildQuickOneShotPrompt("掌控习惯", POOL, "要点");
    expect(lines(text)[0]).toBe("你是小红书爆款读书博主。基于《掌控习惯》的拆解要点，写一篇可直接发布的读书笔记图文。");
    expect(text).toContain("【可用金句（必须原样引用其中若干条作为正文主体）】\n1. 【第一章】拖延不是懒，是害怕做不好。\n2. 【第 2 章】行动会带来动力，而不是相反。\n【章节要点（只作背景参考，禁止引入其中没有的事实）】\n要点\n");
    expect(text).toContain('严格只输出一个 JSON（对象），不要任何解释文字，不要 markdown 代码块标记：\n{"title"');
    expect(text).toContain('"steps":["动作1","动作2"]');
  });
});
