import { describe, expect, it } from "vitest";
import { escapeSvg, estimateCharWidth, estimateTextWidth, wrapSvgText } from "./svgText";

describe("estimated SVG text widths", () => {
  it.each([
    ["中", 1],
    ["，", 1],
    ["あ", 1],
    ["한", 1],
    ["Ａ", 1],
    ["📖", 1],
    ["i", 0.3],
    ["I", 0.3],
    [" ", 0.3],
    ["(", 0.3],
    ["|", 0.3],
    ["A", 0.62],
    ["7", 0.62],
    ["a", 0.54],
    ["-", 0.54],
  ])("%s is %s em", (ch, w) => expect(estimateCharWidth(ch)).toBe(w));

  it("sums a text's characters at the size", () => expect(estimateTextWidth("读Ai", 10)).toBeCloseTo(10 + 6.2 + 3));
});

describe("wrapSvgText", () => {
  it.each<[string, string, number, number, string[]]>([
    ["CJK characters break one by one", "一二三四五六", 10, 40, ["一二三四", "五六"]],
    ["words stay whole; the next line loses its leading space", "hello world again", 10, 40, ["hello", "world", "again"]],
    ["a word too wide for a line is split per character", "abcdefghij", 10, 20, ["abc", "defg", "hij"]],
    ["the limit is never below twice the size", "一二三四五", 10, 5, ["一二", "三四", "五"]],
    ["line feeds separate paragraphs; an empty one is an empty line", "甲\n\n乙", 10, 100, ["甲", "", "乙"]],
    ["an empty text is one empty line", "", 10, 100, [""]],
    ["trailing spaces leave a finished line", "ab  cd", 10, 20, ["ab", "cd"]],
  ])("%s", (_, text, size, maxW, lines) => expect(wrapSvgText(text, size, maxW)).toEqual(lines));
});

describe("escapeSvg", () => {
  it("escapes what ends a text node or a double-quoted attribute", () => expect(escapeSvg(`a&b<c>"d"`)).toBe("a&amp;b&lt;c&gt;&quot;d&quot;"));
});
