import { describe, expect, it } from "vitest";
import { checkTitle } from "./checkTitle";
import { TITLE_FORMULAS, TOPIC_ANGLES, fillTitleTemplate } from "./formulas";

describe("checkTitle", () => {
  it.each([
    ["an empty title", "", "xiaohongshu", 50, "warn", ["标题为空", "缺少钩子（数字 / 悬念 / 痛点 / 对比）"]],
    ["a 25-character 小红书 title", "一".repeat(24) + "？", "xiaohongshu", 100 - 10 + 3, "warn", ["超长 5 字（上限 20）"]],
    ["a 40-character 小红书 title", "一".repeat(39) + "？", "xiaohongshu", 100 - 20 + 3, "warn", ["超长 20 字（上限 20）"]],
    ["a 25-character 公众号 title", "一".repeat(24) + "？", "wechat", 100, "safe", []],
    ["a 7-character title with a question mark", "这本书好看吗？", "xiaohongshu", 97, "safe", ["偏短，信息量不足"]],
    ["a title with an error word", "读完这本书，加微信聊聊为什么", "xiaohongshu", 100 - 15 + 3, "risk", ["高风险词：加微信"]],
    ["a title with warn words", "这 3 本必读神书，为什么没人说", "xiaohongshu", 100 - 10 + 6, "warn", ["注意：必读、神书"]],
    ["a whitelisted phrase costs nothing", "第一章就读哭了，为什么", "xiaohongshu", 100 + 3, "safe", []],
  ])("%s", (_name, title, platform, score, risk, issues) => {
    const c = checkTitle(title, platform);
    expect([c.score, c.risk, c.issues]).toEqual([Math.min(100, score), risk, issues]);
  });

  it.each([
    ["读完 3 本书", ["数字"]],
    ["三个方法", ["数字"]],
    ["没想到结局", ["悬念"]],
    ["总是拖延怎么办", ["痛点"]],
    ["A vs B", ["对比"]],
    ["给想转行的人", ["身份"]],
    ["30岁的小白", ["数字", "身份"]],
    ["平平无奇的标题", []],
  ])("hooks of %s", (title, hooks) => {
    expect(checkTitle(title).hooks).toEqual(hooks);
  });

  it("counts hooks up to 8 points and reports its limits", () => {
    const c = checkTitle("为什么 3 个小白都在拖延？这两本", "wechat");
    expect(c.hooks).toEqual(["数字", "悬念", "痛点", "对比", "身份"]);
    expect([c.score, c.lengthLimit]).toEqual([100, 64]);
  });
});

describe("fillTitleTemplate", () => {
  it.each([
    ["no quotes give 3", [], "读《这本书》，划了这 3 句"],
    ["five quotes give 5", ["a", "b", "c", "d", "e"], "读《这本书》，划了这 5 句"],
    ["blank quotes do not count", ["a", " ", "", "b"], "读《这本书》，划了这 3 句"],
  ])("%s", (_name, quotes, title) => {
    expect(fillTitleTemplate(TITLE_FORMULAS[1].template, { quotes })).toBe(title);
  });

  it("fills every slot, cuts a long quote and folds whitespace", () => {
    const slots = { book: " 原则 ", quotes: ["一二三四五六七八九十一二三四五"], pain: "", audience: " 新人 ", gain: "判断力" };
    expect(fillTitleTemplate("{痛点}｜{人群}｜{收获}｜「{金句}」｜《{书名}》", slots)).toBe("读不下去｜新人｜判断力｜「一二三四五六七八九十一二三四…」｜《原则》");
    expect(fillTitleTemplate("  {书名}   和 {书名}  ", { book: "{人群}" })).toBe("{人群} 和 {人群}");
    expect(fillTitleTemplate("「{金句}」", {})).toBe("「」");
  });

  it("has fourteen formulas and eight angles with distinct ids", () => {
    expect(new Set(TITLE_FORMULAS.map((f) => f.id)).size).toBe(14);
    expect(new Set(TOPIC_ANGLES.map((f) => f.id)).size).toBe(8);
  });
});
