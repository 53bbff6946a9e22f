import { describe, expect, it } from "vitest";
import { countImageMarkers, isSourceLine, parseDraftBlocks, type DraftBlock } from "./draftBlocks";

const note = (text: string): DraftBlock => ({ type: "note", text });
const quote = (text: string, source?: string): DraftBlock => (source ? { type: "quote", text, source } : { type: "quote", text });

describe("parseDraftBlocks", () => {
  it.each<[string, string, DraftBlock[]]>([
    ["a quote over two lines with its source", "> 第一句\n> 第二句\n—— 某书 · 第一章", [quote("第一句第二句", "某书 · 第一章")]],
    ["two text lines as one note", "第一行\n第二行", [note("第一行第二行")]],
    ["an empty line between notes", "甲\n\n乙", [note("甲"), note("乙")]],
    ["blank-only lines count as empty", "甲\n \t \n乙", [note("甲"), note("乙")]],
    ["CR LF and lone CR line ends", "甲\r\n\r\n乙\r丙", [note("甲"), note("乙丙")]],
    ["a rule of asterisks", "甲\n***\n乙", [note("甲"), { type: "rule", text: "" }, note("乙")]],
    ["a rule of mixed characters", "-*_-", [{ type: "rule", text: "" }]],
    ["two dashes are text", "--", [note("--")]],
    ["an image marker", "![图片]", [{ type: "image", text: "图片" }]],
    ["an image with an address", "![ 封面 ](data:x)", [{ type: "image", text: "封面" }]],
    ["an image address with brackets inside", "![图](a(1).png)", [{ type: "image", text: "图" }]],
    ["an image marker inside text is text", "看 ![图]\n![图] 后文", [note("看 ![图]![图] 后文")]],
    ["an image marker ends a paragraph", "甲\n![图片]\n乙", [note("甲"), { type: "image", text: "图片" }, note("乙")]],
    ["a heading and a hashtag line", "## 小标题\n#读书笔记", [{ type: "heading", text: "小标题" }, { type: "heading", text: "读书笔记" }]],
    ["a sixth-level heading", "######   六级", [{ type: "heading", text: "六级" }]],
    ["a lone # is text", "#\n甲", [note("#甲")]],
    ["a quote without a blank after >", ">甲\n>  乙", [quote("甲 乙")]],
    ["only one > is removed", "> > 嵌套", [quote("> 嵌套")]],
    ["an empty quote is skipped", ">\n正文", [note("正文")]],
    ["an empty quote does not take a source", ">\n—— 某书", [note("—— 某书")]],
    ["a quote ends a paragraph and the next starts afresh", "甲\n> 句\n乙", [note("甲"), quote("句"), note("乙")]],
    ["a source with one en dash", "> 句\n– 某书", [quote("句", "某书")]],
    ["a source with a hyphen and no blank", "> 句\n-某书", [quote("句", "某书")]],
    ["a source must follow at once", "> 句\n\n—— 某书", [quote("句"), note("—— 某书")]],
    ["a rule under a quote stays a rule", "> 句\n---\n乙", [quote("句"), { type: "rule", text: "" }, note("乙")]],
    ["a long dash line is not a source", "> 句\n—— " + "长".repeat(58), [quote("句"), note("—— " + "长".repeat(58))]],
    ["two quotes in a row", "> 甲\n—— 书一\n> 乙", [quote("甲", "书一"), quote("乙")]],
  ])("%s", (_name, text, want) => expect(parseDraftBlocks(text)).toEqual(want));

  it.each<[string, boolean]>([
    ["—— 某书 · 第一章", true],
    ["  — 某书", true],
    ["--某书", true],
    ["——", false],
    ["—— ", false],
    ["某书 ——", false],
    ["---", false],
    ["——— 某书", false],
    ["—— " + "长".repeat(57), true],
    ["—— " + "长".repeat(58), false],
    ["—— " + "😀".repeat(57), true],
  ])("isSourceLine(%j) is %s", (line, want) => expect(isSourceLine(line)).toBe(want));

  it("counts image markers", () => expect(countImageMarkers("![图片]\n\n正文\n\n![图片]")).toBe(2));
});
