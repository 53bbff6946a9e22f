import { describe, expect, it } from "vitest";
import type { Mark } from "../../store";
import { collectAnnotations } from "../annotations/collect";
import { AT, BOOKS, fakeRepo, MARKS } from "../annotations/fixture";
import { DEFAULT_TEMPLATE_OPTIONS, renderPlatformTemplate, templateById } from "./platformTemplates";

const one = collectAnnotations(fakeRepo(), { bookIds: ["p"] }, AT);
const all = collectAnnotations(fakeRepo(), {}, AT);
const opts = (patch = {}) => ({ ...DEFAULT_TEMPLATE_OPTIONS, ...patch });

describe("platform templates", () => {
  it("writes a 小红书 note for one book", () => {
    expect(renderPlatformTemplate("xiaohongshu", one, opts({ tags: ["##读书", " ", "#", "书摘"] }))).toBe(
      ["📚 《PDF 书》读书笔记", "", "作者：甲", "共摘录 2 条划线", "", "────────", "", "✍️ 第一句", "💭 我的想法", "—— PDF 书 · 段落 12", "", "✍️ #不是标题", "—— PDF 书 · 段落 4", "", "────────", "", "#读书 #书摘"].join("\n"),
    );
  });

  it.each([
    ["book headings only with several books", opts(), ["【PDF 书】", "【流式书】", "—— 流式书 · 第二章"], ["作者："]],
    ["no locations when they are off", opts({ showLocation: false }), ["✍️ 章节里"], ["—— "]],
    ["one mark per book", opts({ limitPerBook: 1 }), ["✍️ 第一句"], ["✍️ #不是标题"]],
    ["an own title cut to 20 characters", opts({ title: "一".repeat(25) }), ["📚 " + "一".repeat(20) + "\n"], ["一".repeat(21)]],
  ])("小红书: %s", (_name, options, present, absent) => {
    const text = renderPlatformTemplate("xiaohongshu", all, options);
    for (const p of present) expect(text).toContain(p);
    for (const a of absent) expect(text).not.toContain(a);
    expect(text).not.toMatch(/\n{3,}/);
  });

  it("cuts a 小红书 note over 1000 characters to 996", () => {
    const long: Mark[] = Array.from({ length: 30 }, (_, i) => ({ ...MARKS[0], id: "l" + i, text: "长".repeat(60), note: "" }));
    const data = collectAnnotations(fakeRepo(BOOKS, long), { bookIds: ["p"] }, AT);
    const text = renderPlatformTemplate("xiaohongshu", data, opts({ limitPerBook: 0 }));
    expect(Array.from(text)).toHaveLength(996);
    expect(text.endsWith("\n…（已按小红书 1000 字上限截断）")).toBe(true);
  });

  it("says so when no mark is written", () => {
    const data = collectAnnotations(fakeRepo(), { bookIds: ["e"] }, AT);
    expect(renderPlatformTemplate("xiaohongshu", data, opts())).toContain("（当前范围没有可导出的划线）\n────────");
  });

  it("writes a 公众号 article with quoted lines, notes, locations and the signature", () => {
    const data = collectAnnotations(fakeRepo(), { bookIds: ["f"] }, AT);
    const text = renderPlatformTemplate("wechat", data, opts({ author: " 小林 " }));
    expect(text.split("\n").slice(0, 4)).toEqual(["# 《流式书》读书笔记", "", expect.stringMatching(/^> 共 2 条划线 · 导出于 \d{4}-\d\d-\d\d \d\d:\d\d$/), ""]);
    expect(text).toContain("## 流式书\n\n> 1. 列表样\n> - 第二行\n\n<small>—— 段落 12</small>\n");
    expect(text.endsWith("---\n\n*小林 · 用 Quillmar 整理*")).toBe(true);
  });

  it("falls back to the first template for an unknown id", () => {
    expect(templateById("douyin").id).toBe("xiaohongshu");
    expect([templateById("wechat").ext, templateById("wechat").mime]).toEqual(["md", "text/markdown;charset=utf-8"]);
  });
});
