// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { MarkdownInline, MarkdownText } from "./MarkdownText";
import { parseMarkdownBlocks, stripLeadingTitle } from "./markdown";

afterEach(cleanup);

/** The rendered children as "tag:text" (text nodes as "#:text"). */
const shape = (el: Element) =>
  Array.from(el.childNodes).map((n) => (n.nodeType === 3 ? `#:${n.textContent}` : `${(n as Element).tagName.toLowerCase()}:${n.textContent}`));

describe("MarkdownInline", () => {
  it.each([
    ["**重点** 和 *斜体* 加 `code`", ["strong:重点", "#: 和 ", "em:斜体", "#: 加 ", "code:code"]],
    ["没有标记", ["#:没有标记"]],
    ["** 空** 与 **", ["strong: 空", "#: 与 **"]],
    ["****", ["#:****"]],
    ["跨行**不\n算**", ["#:跨行**不\n算**"]],
    ["[链接](https://example.com)", ["#:[链接](https://example.com)"]],
    ["[坏链接](javascript:alert(1))", ["#:[坏链接](javascript:alert(1))"]],
    ["<img src=x onerror=alert(1)>", ["#:<img src=x onerror=alert(1)>"]],
  ])("%s", (text, expected) => {
    const { container } = render(<MarkdownInline text={text} />);
    expect(shape(container)).toEqual(expected);
    expect(container.querySelector("a, img, script")).toBeNull();
  });

  it("marks inline code with its class", () => {
    const { container } = render(<MarkdownInline text="`x`" />);
    expect(container.querySelector("code")!.className).toBe("md-inline-code");
  });
});

describe("parseMarkdownBlocks", () => {
  it.each([
    ["two bullet lines are one list", "- 一\n- 二", [["ul", 0, ["一", "二"]]]],
    ["a blank line keeps a numbered list going", "1. 一\n\n2. 二", [["ol", 0, ["一", "二"]]]],
    ["a paragraph line between items starts a second list", "1. 一\n中间\n2. 二", [["ol", 0, ["一"]], ["p", 0, ["中间"]], ["ol", 0, ["二"]]]],
    ["three hyphens are a rule, not an item", "---\n* * 不是规则", [["hr", 0, []], ["ul", 0, ["* 不是规则"]]]],
    ["a blank line splits paragraphs; lines of one are kept", "甲\n乙\n\n丙", [["p", 0, ["甲", "乙"]], ["p", 0, ["丙"]]]],
    ["headings end a paragraph and keep their level", "正文\n## 标题\n###### 六级", [["p", 0, ["正文"]], ["h", 2, ["标题"]], ["h", 6, ["六级"]]]],
    ["quotes gather their lines; • and ) work too", "> 一\n>二\n• 点\n3) 项", [["quote", 0, ["一", "二"]], ["ul", 0, ["点"]], ["ol", 0, ["项"]]]],
    ["#without a space is text; CRLF and trailing spaces go", "#标签  \r\n*斜体*", [["p", 0, ["#标签", "*斜体*"]]]],
    ["nothing gives no blocks", "  \n\n", []],
  ])("%s", (_, text, expected) => expect(parseMarkdownBlocks(text).map((b) => [b.kind, b.level, b.lines])).toEqual(expected));
});

describe("MarkdownText", () => {
  it("renders each kind of block with its element and class", () => {
    const text = "# 一\n#### 四\n##### 五\n- a\n- **b**\n\n7. x\n9. y\n> 引\n> 用\n***\n段落 `c`\n续行";
    const { container } = render(<MarkdownText text={text} />);
    expect(Array.from(container.children).map((e) => `${e.tagName.toLowerCase()}.${e.className}`)).toEqual([
      "h3.md-h",
      "h4.md-h",
      "h5.md-h",
      "ul.md-ul",
      "ol.md-ol",
      "blockquote.md-quote",
      "hr.md-hr",
      "p.md-p",
    ]);
    const ol = container.querySelector("ol")!;
    expect(ol.hasAttribute("start")).toBe(false);
    expect(Array.from(ol.children).map((li) => li.textContent)).toEqual(["x", "y"]);
    expect(container.querySelector("ul li strong")!.textContent).toBe("b");
    expect(container.querySelector("blockquote")!.textContent).toBe("引 用");
    expect(container.querySelector("p")!.textContent).toBe("段落 c 续行");
  });

  it("renders nothing for an empty text", () => expect(render(<MarkdownText text="" />).container.innerHTML).toBe(""));

  it("shows markup in model output as text", () => {
    const { container } = render(<MarkdownText text={'<script>alert(1)</script>\n\n- <b onclick="x">粗</b>'} />);
    expect(container.querySelector("script, b")).toBeNull();
    expect(container.textContent).toContain("<script>alert(1)</script>");
  });
});

describe("stripLeadingTitle", () => {
  it.each([
    ["# 原则\n\n正文", "原则", "正文"],
    ["## **《原则》读书报告**\n正文", "《原则》读书报告", "正文"],
    ["# 原则 · 总结\n正文", "原则", "正文"],
    ["# 总结\n正文", "原则", "# 总结\n正文"],
    ["原则\n正文", "原则", "原则\n正文"],
    ["正文\n# 原则", "原则", "正文\n# 原则"],
  ])("%j with title %s", (text, title, expected) => expect(stripLeadingTitle(text, title)).toBe(expected));
});
