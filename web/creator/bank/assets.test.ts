import { describe, expect, it } from "vitest";
import { buildAssets } from "./buildAssets";
import { extractDoubts } from "./doubts";
import { normalizeAssets } from "./normalizeAssets";
import { localQuoteScore } from "./score";
import { cleanSectionLine } from "./text";

const CHAPTER_ONE = `## 1. 本章论点
- **焦虑不是敌人，而是信号。** [本章·论点]
## 2. 关键概念
- 认知失调：人在行为与信念冲突时的不适感
- 认知失调是指人在行为与信念冲突时的不适感
- 习得性无助（LH）— 反复失败后放弃尝试
- 甲
## 论证链
1. 作者先举出三个实验，再归纳出焦虑的功能
2. 太短的一条
## 值得质疑
- 1. 隐含前提：所有焦虑都有意义，这一点并不成立
- 2、样本只来自大学生，推广到全体人群有风险
## 读者痛点
- 加班到深夜还是做不完——其实问题在于任务太多了
- 工作很累｜转机：学会拒绝
- 累
## 原句摘录
- “焦虑是身体在提醒你，有件事值得你关心。”
- “其实真正让人崩溃的，从来不是事情本身，而是你的想象。”
## 可操作
- 写焦虑日记：记下触发点、给情绪打分；找出模式
- 每天散步二十分钟。坚持一个月
- 做`;

const CHAPTER_TWO = `## 读者痛点
- 加班到深夜还是做不完——其实是不会拒绝别人
## 值得质疑
- 样本只来自大学生，推广到别处也有问题
## 原句摘录
- “焦虑是身体在提醒你，有件事值得你关心。”`;

const chapters = [
  { idx: 0, title: "焦虑的真相", content: CHAPTER_ONE },
  { idx: 1, title: "", content: CHAPTER_TWO },
  { idx: 2, title: "没有章节", content: "随便一段没有标题的文字。" },
];

describe("buildAssets", () => {
  const assets = buildAssets(chapters, "psychology");

  it("reads concepts with and without a separator, without asides", () => {
    expect(assets.concepts).toEqual([
      { term: "认知失调", plain: "人在行为与信念冲突时的不适感", evidence: "", chapter: "焦虑的真相" },
      // the same term again is a repeat, so the unseparated line only counts by its own first 12 characters
      { term: "认知失调是指人在行为与信", plain: "念冲突时的不适感", evidence: "", chapter: "焦虑的真相" },
      { term: "习得性无助", plain: "反复失败后放弃尝试", evidence: "", chapter: "焦虑的真相" },
    ]);
  });

  it("reads methods with steps, scenes split at their turn, and long argument lines as cases", () => {
    expect(assets.methods).toEqual([
      { action: "写焦虑日记", steps: ["记下触发点", "给情绪打分", "找出模式"], scope: "焦虑的真相", chapter: "焦虑的真相" },
      { action: "每天散步二十分钟", steps: ["每天散步二十分钟。坚持一个月"], scope: "焦虑的真相", chapter: "焦虑的真相" },
    ]);
    expect(assets.scenes.map((s) => [s.text, s.turn, s.chapter])).toEqual([
      ["加班到深夜还是做不完", "其实问题在于任务太多了", "焦虑的真相"],
      ["工作很累｜转机：学会拒绝", "", "焦虑的真相"],
    ]);
    expect(assets.cases).toEqual([{ summary: "作者先举出三个实验，再归纳出焦虑的功能", type: "论证", hookAt: "正文" }]);
  });

  it("drops a scene whose first 16 key characters repeat an earlier one", () => {
    expect(assets.scenes.some((s) => s.chapter === "第 2 章")).toBe(false);
  });

  it("scores the pool's quotes, sets the coordinate, coverage and counts", () => {
    expect(assets.quotes.map((q) => q.text)).toEqual(["焦虑是身体在提醒你，有件事值得你关心。", "其实真正让人崩溃的，从来不是事情本身，而是你的想象。"]);
    expect(assets.quotes[1].score).toMatchObject({ emotion: 1, insight: 3, scoredBy: "local" });
    expect(assets.coordinate).toEqual({ domain: "心理 · 成长", thesis: "焦虑不是敌人，而是信号。" });
    expect(assets.painCoverage).toEqual({ totalScenes: 2, chaptersWithPain: 1, chapterCount: 3, coverage: 1 / 3, byChapter: [{ chapter: "焦虑的真相", count: 2 }] });
    expect(assets.counts).toEqual({ concepts: 3, methods: 2, quotes: 2, scenes: 2, cases: 1 });
  });

  it("gives an unknown category the general field and a book without sections empty lists", () => {
    const bare = buildAssets([{ idx: 0, title: "", content: "没有任何小节。" }], "novel");
    expect(bare.coordinate).toEqual({ domain: "通用", thesis: "" });
    expect(bare.counts).toEqual({ concepts: 0, methods: 0, quotes: 0, scenes: 0, cases: 0 });
    expect(bare.painCoverage.coverage).toBe(0);
  });
});

describe("section lines", () => {
  it.each<[string, string]>([
    ["- **焦虑是信号。** [本章·论点]", "焦虑是信号。"],
    ["**焦虑是信号。**", "焦虑是信号。"],
    ["* **焦虑**是信号", "焦虑是信号"],
    ["2) > 焦虑是信号 [第2章·焦虑]", "焦虑是信号"],
    ["• 焦虑是信号 [附录]", "焦虑是信号 [附录]"],
  ])("%s", (line, clean) => {
    expect(cleanSectionLine(line)).toBe(clean);
  });
});

describe("local quote score", () => {
  it.each<[string, [number, number, number, number], number, string]>([
    ["今天天气不错", [0, 0, 0, 0], 0, "普通"],
    ["深夜的房间里，光像一场雨", [3, 0, 0, 0], 3, "可用"],
    ["其实真相很残酷：焦虑、害怕、孤独都会来，别怕，学会接受，开始行动", [0, 3, 3, 3], 9, "神句"],
  ])("%s", (text, [visual, emotion, insight, action], total, level) => {
    expect(localQuoteScore(text)).toEqual({ visual, emotion, insight, action, total, level, scoredBy: "local" });
  });
});

describe("normalizeAssets", () => {
  it.each<[string, unknown]>([
    ["a list", []],
    ["a string", "assets"],
    ["null", null],
    ["all lists empty after filtering", { concepts: [{ term: "" }], quotes: [{ text: "太短" }], scenes: [{ text: "短" }], cases: [{ summary: "短" }] }],
  ])("gives nothing for %s", (_, raw) => {
    expect(normalizeAssets(raw, 3, "general")).toBeNull();
  });

  it("clamps a model score, drops long quotes, sorts by score and fixes enums", () => {
    const long = "长".repeat(90);
    const a = normalizeAssets(
      {
        coordinate: { domain: "", thesis: "  一句\n核心  " },
        quotes: [
          { text: "没有分数的一句普通的话", chapter: "第1章" },
          { text: "模型给了十五分的一句好话", score: 15, reason: "好", verbatim: false },
          { text: long, score: 5 },
          { text: "  没有分数的一句普通的话 ", chapter: "第2章" },
        ],
        scenes: [{ text: "加班到深夜还是做不完", platform: "douyin" }, { text: "周末也在回消息", platform: "weibo" }],
        cases: [{ summary: "一个很长的案例摘要", hookAt: "开头", type: "" }, { summary: "另一个案例摘要啊", hookAt: "中间" }],
        methods: [{ action: "写日记", steps: ["记下", "", 3] }],
      },
      4,
      "business",
    )!;
    expect(a.quotes.map((q) => [q.text, q.score.total, q.score.level, q.score.scoredBy, q.verbatim])).toEqual([
      ["模型给了十五分的一句好话", 12, "神句", "model", false],
      ["没有分数的一句普通的话", 0, "普通", "local", true],
    ]);
    expect(a.quotes[0].score.reason).toBe("好");
    expect(a.scenes.map((s) => s.platform)).toEqual(["douyin", "both"]);
    expect(a.cases.map((c) => [c.type, c.hookAt])).toEqual([
      ["案例", "开头"],
      ["案例", "正文"],
    ]);
    expect(a.methods[0].steps).toEqual(["记下", "3"]);
    expect(a.coordinate).toEqual({ domain: "商业 · 经管", thesis: "一句 核心" });
    expect(a.painCoverage).toMatchObject({ totalScenes: 2, chaptersWithPain: 1, chapterCount: 4, coverage: 0.25 });
  });
});

describe("extractDoubts", () => {
  it("cleans numbered lines, skips repeats of the first 12 characters and stops at the limit", () => {
    expect(extractDoubts(chapters)).toEqual(["隐含前提：所有焦虑都有意义，这一点并不成立", "样本只来自大学生，推广到全体人群有风险"]);
    expect(extractDoubts(chapters, 1)).toEqual(["隐含前提：所有焦虑都有意义，这一点并不成立"]);
  });
});
