import { describe, expect, it } from "vitest";
import { autoFix } from "./autoFix";
import { checkWechat, checkXiaohongshu } from "./checks";
import { BUILTIN_LEXICON, LEXICON_WHITELIST } from "./lexicon";
import { matchLexicon } from "./matcher";
import { countTiers, penaltyTier, tierDeduction } from "./report";
import { aiTraces, contactKinds, titleLine } from "./textSignals";
import type { LexiconMatch } from "./types";

const CALM = "今天读完这本小说心里很平静。"; // 14 characters, no lexicon word
const TAGS5 = "#读书 #书摘 #小说 #阅读 #日常";
const note = (title: string, sentences: number, tags = TAGS5) => `${title}\n${CALM.repeat(sentences)}\n${tags}`;
const ruleOf = (r: ReturnType<typeof checkXiaohongshu>, id: string) => r.rules.find((x) => x.id === id);

describe("checkXiaohongshu", () => {
  it.each([
    ["a 20-character title, a mid-size body and five tags", "一".repeat(20), 10, TAGS5, 100, "A"],
    ["the same with a 21-character title", "一".repeat(21), 10, TAGS5, 85, "B"],
    ["a short body", "读书", 2, TAGS5, 95, "A"],
    ["a body over 1000 characters", "读书", 80, TAGS5, 85, "B"],
    ["four tags", "读书", 10, "#a #b #c #d", 95, "A"],
    ["sixteen tags", "读书", 10, Array.from({ length: 16 }, (_, i) => `#t${i}`).join(" "), 95, "A"],
  ])("%s", (_name, title, sentences, tags, score, grade) => {
    const r = checkXiaohongshu(note(title, sentences, tags));
    expect(r.matches).toEqual([]);
    expect([r.score, r.grade]).toEqual([score, grade]);
  });

  it("lists its rules in order with their texts", () => {
    const r = checkXiaohongshu(note("一".repeat(20), 10));
    expect(r.rules.map((x) => [x.id, x.status, x.detail])).toEqual([
      ["title", "pass", "20/20 字"],
      ["chars", "pass", `${r.chars} 字`],
      ["tags", "pass", "5 个"],
      ["ai", "info", "未发现 AI 说明（如内容由 AI 生成，平台要求标识；纯手写可忽略）"],
      ["contact", "pass", "未检出手机号 / 邮箱 / 微信号"],
      ["risk-cat", "pass", "未涉及需资质的行业表述"],
      ["lex-error", "pass", "未命中"],
      ["lex-warn", "pass", "未命中"],
    ]);
    expect(r.tags).toBe(5);
  });

  it("reports an empty text without failing", () => {
    const r = checkXiaohongshu("");
    expect([r.title, r.chars, r.score]).toEqual(["", 0, 75]);
    expect(ruleOf(r, "title")).toMatchObject({ label: "标题", status: "fail", detail: "缺少标题" });
  });

  it("caps each tier's deduction", () => {
    expect(countTiers(checkXiaohongshu("加微信加微信加微信加微信").matches).banned).toBe(4);
    expect(tierDeduction({ banned: 4, illegal: 0, sector: 0, limit: 0 })).toBe(60);
    expect(tierDeduction({ banned: 0, illegal: 0, sector: 0, limit: 11 })).toBe(40);
    expect(tierDeduction({ banned: 1, illegal: 7, sector: 5, limit: 1 })).toBe(20 + 72 + 32 + 4);
  });

  it.each([
    ["收益", "金融诱导", "sector"],
    ["加微信", "违禁/引流", "banned"],
    ["代练", "灰产/资源", "banned"],
    ["保湿", "健康功效", "illegal"],
    ["学历提升", "敏感行业资质", "sector"],
    ["集赞", "平台导流", "limit"],
    ["云词", "自定义", "limit"],
  ])("%s (%s) costs the %s tier", (word, category, tier) => {
    expect(penaltyTier({ word, category })).toBe(tier);
  });

  it("names the risky categories and counts their non-notice matches", () => {
    const r = checkXiaohongshu("美白，保湿，包赚，美白");
    expect(ruleOf(r, "risk-cat")?.detail).toBe("命中「健康功效、金融诱导」共 3 处：个人号发布此类表述易被判无资质经营或虚假宣传");
    expect(ruleOf(r, "lex-error")?.detail).toBe("命中 3 处（高风险，建议全部改写）");
  });

  it("never flags a word inside a book quote", () => {
    const r = checkXiaohongshu("摘一句「这是最好的时代，也是唯一的机会」");
    expect(r.matches).toEqual([]);
  });
});

describe("AI rule", () => {
  it.each([
    ["a disclosure passes despite traces", "本文由 AI 辅助整理。综上所述，不可否认，值得注意的是", "pass", 0],
    ["首先/其次/最后 count as one trace", "首先读，其次想，最后写", "info", 0],
    ["with one more trace it warns", "首先读，其次想，最后写。总而言之很好", "warn", 6],
    ["AIGC as a whole word", "AIGC 内容", "pass", 0],
  ])("%s", (_name, body, status, penalty) => {
    const base = checkXiaohongshu(note("标题", 10));
    const r = checkXiaohongshu(note("标题", 10) + "\n" + body);
    expect(ruleOf(r, "ai")?.status).toBe(status);
    expect(r.score).toBe(base.score - penalty);
  });

  it("shows at most three keys and 等", () => {
    const r = checkXiaohongshu("在当今社会，快节奏的生活，不可否认，综上所述");
    expect(ruleOf(r, "ai")?.detail).toBe("疑似 AI 生成痕迹 4 处（在当今社会 / 快节奏的时代 / 不可否认 等）：如内容由 AI 生成，平台要求显式标识");
  });

  it.each([
    ["随着科技的发展", ["随着…的发展"]],
    ["随着。科技的发展", []],
    ["希望对您有所帮助，希望能帮到你", ["希望对你有所帮助"]],
    ["形成闭环，让我们一起", ["让我们…", "赋能/抓手/闭环"]],
  ])("traces of %s", (text, keys) => {
    expect(aiTraces(text)).toEqual(keys);
  });
});

describe("contact details", () => {
  it.each([
    ["电话 13812345678", ["手机号"]],
    ["编号 9913812345678", []],
    ["13812345678901", []],
    ["邮件 ab.c@mail.com", ["邮箱"]],
    ["vx：reader_01", ["微信号"]],
    ["微信 ab12", []],
    ["13812345678 a1@bb.cn 威信 abcdef", ["手机号", "邮箱", "微信号"]],
  ])("%s", (text, kinds) => {
    expect(contactKinds(text)).toEqual(kinds);
  });

  it("costs 6 and warns", () => {
    const r = checkXiaohongshu(note("标题", 10) + "\n13812345678");
    expect(ruleOf(r, "contact")?.detail).toBe("正文含手机号：小红书易判站外导流");
    expect(r.score).toBe(checkXiaohongshu(note("标题", 10)).score - 6);
  });
});

describe("title line", () => {
  it.each([
    ["\n\n  📚  读书笔记 \n正文", "读书笔记"],
    ["✍️💭❤ 标题", "标题"],
    ["   \n", ""],
  ])("%j", (text, title) => {
    expect(titleLine(text)).toBe(title);
  });
});

describe("checkWechat", () => {
  it("allows 64 characters, counts no tags and keeps its rules", () => {
    const r = checkWechat(`${"一".repeat(64)}\n${CALM}\n#标签`);
    expect(r.rules.map((x) => x.id)).toEqual(["title", "chars", "ai", "risk-cat", "lex-error", "lex-warn"]);
    expect([r.score, r.tags, r.platform]).toEqual([100, 0, "wechat"]);
    expect(r.rules[1]).toMatchObject({ status: "info", detail: `${r.chars} 字（公众号无硬上限）` });
    expect(checkWechat("一".repeat(65)).score).toBe(85);
  });

  it("checks with the entries it is given", () => {
    const entries = [...BUILTIN_LEXICON, { word: "云端词", category: "自定义", severity: "error" as const, suggest: [] }];
    expect(checkWechat("标题\n云端词", { entries }).counts.error).toBe(1);
  });
});

describe("autoFix", () => {
  const fix = (text: string) => autoFix(text, matchLexicon(text, BUILTIN_LEXICON, LEXICON_WHITELIST));
  it.each([
    ["很好，加微信，谢谢", "很好，谢谢", 1, 0],
    ["加微信咨询", "咨询", 1, 0],
    ["这是最好的书，必读", "这是很好的书，值得一读", 2, 0],
    ["首家独创", "较早独创", 1, 1],
    ["无词可改", "无词可改", 0, 0],
  ])("%s", (text, out, fixed, manual) => {
    expect(fix(text)).toEqual({ text: out, fixed, manual });
  });

  it("skips a match that no longer lies inside the text", () => {
    const m: LexiconMatch = { word: "必读", index: 5, length: 2, category: "极限词", severity: "warn", suggest: [] };
    expect(autoFix("必读", [m])).toEqual({ text: "必读", fixed: 1, manual: 0 });
  });

  it("leaves a quoted word alone since the check never reports it", () => {
    const text = "「这本书必读无疑」";
    expect(autoFix(text, checkXiaohongshu(text).matches).text).toBe(text);
  });
});
