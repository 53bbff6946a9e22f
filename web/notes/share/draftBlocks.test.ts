import { describe, expect, it } from "vitest";
import { countImageMarkers, parseDraftBlocks, type DraftBlock } from "./draftBlocks";

describe("parseDraftBlocks", () => {
  it.each<[string, string, DraftBlock[]]>([
    ["a quote over two lines with its source", "> 第一句\n> 第二句\n—— 某书 · 第一章", [{ type: "quote", text: "第一句第二句", source: "某书 · 第一章" }]],
    ["two text lines as one note", "第一行\n第二行", [{ type: "note", text: "第一行第二行" }]],
    ["an empty line between notes", "甲\n\n乙", [{ type: "note", text: "甲" }, { type: "note", text: "乙" }]],
    ["a rule", "甲\n***\n乙", [{ type: "note", text: "甲" }, { type: "rule", text: "" }, { type: "note", text: "乙" }]],
    ["an image marker", "![图片]", [{ type: "image", text: "图片" }]],
    ["an image with an address", "![ 封面 ](data:x)", [{ type: "image", text: "封面" }]],
    ["a heading and a hashtag line", "## 小标题\n#读书笔记", [{ type: "heading", text: "小标题" }, { type: "heading", text: "读书笔记" }]],
    ["an empty quote is skipped", ">\n正文", [{ type: "note", text: "正文" }]],
    ["a long dash line is not a source", "> 句\n—— " + "长".repeat(60), [{ type: "quote", text: "句" }, { type: "note", text: "—— " + "长".repeat(60) }]],
    ["CR LF line ends", "甲\r\n\r\n乙\r丙", [{ type: "note", text: "甲" }, { type: "note", text: "乙丙" }]],
  ])("%s", (_name, text, want) => expect(parseDraftBlocks(text)).toEqual(want));

  it("counts image markers", () => expect(countImageMarkers("![图片]\n\n正文\n\n![图片]")).toBe(2));
});
