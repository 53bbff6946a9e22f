import { describe, expect, it } from "vitest";
import { fitTitle, topicDisplayTitle, topicTitle } from "./titles";

describe("fitTitle", () => {
  it.each<[string, number, string]>([
    ["必看！！孩子一写作业就要上厕所，家长怎么办", 20, "孩子一写作业就要上厕所，家长怎么办"],
    ["必看！！孩子一写作业就要上厕所，家长怎么办", 12, "孩子一写作业就要上厕所"],
    ["必看！！孩子一写作业就要上厕所，家长怎么办", 10, "孩子一写作业就要上厕"],
    ["建议收藏|读书的三个习惯……  ", 20, "读书的三个习惯"],
    ["  ——震惊！读完这本书我哭了。", 20, "读完这本书我哭了"],
    ["史上最爆款", 20, ""],
    ["一个正常的标题", 0, ""],
    ["一个正常的标题", -3, ""],
  ])("%s within %i gives %s", (text, limit, want) => {
    expect(fitTitle(text, limit)).toBe(want);
  });
});

describe("topic title cut", () => {
  it.each<[string, number, string]>([
    ["- 1. 隐含前提：努力一定会有回报", 26, "努力一定会有回报"],
    ["【反转】作者认为焦虑来自比较", 26, "焦虑来自比较"],
    ["假设“人总是理性的", 26, "人总是理性的"],
    ["隐含的前提是，孩子天生懒惰（第3章）", 26, "孩子天生懒惰"],
    ["他说：这就是答案」", 26, "他说：这就是答案"],
    // a late mark: cut after it, a trailing comma dropped
    ["我们以为的自律其实是一种对自我的压迫，真正的自由来自接纳", 22, "我们以为的自律其实是一种对自我的压迫"],
    // no late mark: a hard cut with an ellipsis, a dangling opening mark dropped
    ["一二三四五六七八九十一二三四五六七八九十一「二三四", 22, "一二三四五六七八九十一二三四五六七八九十一…"],
  ])("%s (%i) gives %s", (text, limit, want) => {
    expect(topicTitle(text, limit)).toBe(want);
  });

  it("shows each type under its own field", () => {
    const base = { title: "标题", hook: "钩子", quote: "原句" };
    expect(topicDisplayTitle({ ...base, type: "认知反转" })).toBe("钩子");
    expect(topicDisplayTitle({ ...base, type: "金句共鸣" })).toBe("原句");
    expect(topicDisplayTitle({ ...base, type: "口播视频", quote: "" })).toBe("钩子");
    expect(topicDisplayTitle({ ...base, type: "方法清单" })).toBe("标题");
    expect(topicDisplayTitle({ ...base, type: "概念解释", title: "" })).toBe("钩子");
  });
});
