import { describe, expect, it } from "vitest";
import { booklistRows, platformColour, relativeTime, snippet } from "./format";

const NOW = 1_800_000_000_000;
const MIN = 60_000;

describe("asset library display rules", () => {
  it.each([
    [0, "1 分钟前"],
    [20_000, "1 分钟前"],
    [2.5 * MIN, "3 分钟前"],
    [59 * MIN, "59 分钟前"],
    [60 * MIN, "1 小时前"],
    [90 * MIN, "2 小时前"],
    [23.4 * 60 * MIN, "23 小时前"],
    [24 * 60 * MIN, "1 天前"],
    [40 * 24 * 60 * MIN, "40 天前"],
  ])("an age of %i ms reads %s", (age, text) => {
    expect(relativeTime(NOW - age, NOW)).toBe(text);
  });

  it.each([
    ["# 标题\n\n正文 **重点** 和 `代码`", "标题 正文 重点 和 代码"],
    ["###### 六级\n> 引用一句\n~~删~~ _斜_", "六级 引用一句 删 斜"],
    ["#不是标题", "#不是标题"],
    ["  多个   空白\n\n\t换行  ", "多个 空白 换行"],
    ["字".repeat(72), "字".repeat(72)],
    ["字".repeat(73), "字".repeat(72) + "…"],
    ["", ""],
  ])("the snippet of %j is %j", (body, text) => {
    expect(snippet(body)).toBe(text);
  });

  it.each([
    ["xiaohongshu", "#ff2442"],
    ["wechat", "#07c160"],
    ["zhihu", "#0084ff"],
    ["weibo", "#e6162d"],
    ["douyin", "#fe2c55"],
    ["toutiao", "#ed6a2c"],
    ["jianshu", "#d35400"],
    ["douban", "#2e963f"],
    ["bilibili", "#888"],
    ["toString", "#888"],
  ])("the badge of %s is %s", (platform, colour) => {
    expect(platformColour(platform)).toBe(colour);
  });

  it.each([
    [0, 8],
    [224, 8],
    [225, 9],
    [560, 20],
    [5000, 20],
  ])("a booklist of %i characters has %i rows", (n, rows) => {
    expect(booklistRows("x".repeat(n))).toBe(rows);
  });
});
