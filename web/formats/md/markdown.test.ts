import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import type { BookBlock } from "../types";
import { buildTree, EMPTY_MARKDOWN, ORNAMENT, parseMarkdown, stripInline } from "./markdown";
import { MarkdownBook } from "./MarkdownBook";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const p = (text: string): BookBlock => ({ type: "p", text });
const q = (text: string): BookBlock => ({ type: "quote", text });
const h = (level: 1 | 2 | 3, text: string): BookBlock => ({ type: `h${level}`, text });

describe("parseMarkdown", () => {
  it.each([
    ["an empty file", "", [p(EMPTY_MARKDOWN)]],
    ["blank lines only", "\n  \n\t\n", [p(EMPTY_MARKDOWN)]],
    ["# without white space", "#title", [p("#title")]],
    ["a closed ATX heading", "## t ##", [h(2, "t")]],
    ["a level-4 heading", "#### t", [h(3, "t")]],
    ["an empty ATX title falls through", "#   ", [p("#")]],
    ["two plain lines", "第一行\n第二行", [p("第一行 第二行")]],
    ["a setext h2", "line\n---", [h(2, "line")]],
    ["a setext h1", "Title\n====", [h(1, "Title")]],
    ["a break after a blank line", "\n---", [q(ORNAMENT)]],
    ["* * * is a break, not a list", "* * *", [q(ORNAMENT)]],
    ["a fenced block of three lines", "```js\na\n\n  b  \nc\n```", [q("a"), q("  b"), q("c")]],
    ["markup inside a fence stays", "~~~\n**x** \\*\n~~~", [q("**x** \\*")]],
    ["an unclosed fence swallows the rest", "```\na\n# not a heading\n\nb", [q("a"), q("# not a heading"), q("b")]],
    ["a shorter closing fence does not close", "````\na\n```\nb\n````\nafter", [q("a"), q("```"), q("b"), p("after")]],
    ["a ticked task", "- [x] done", [p("☑ done")]],
    ["an open task", "* [ ] todo", [p("☐ todo")]],
    ["a bullet", "  + item", [p("· item")]],
    ["an ordered item with )", "3) x", [p("3. x")]],
    ["bold and a code span with asterisks", "**粗** `a*b*c`", [p("粗 a*b*c")]],
    ["emphasis, strike-through and escapes", "*斜* _体_ ~~删~~ \\*星\\*", [p("斜 体 删 星")]],
    ["a table with two rows", "| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\nafter", [p("a | b"), p("1 | 2"), p("3 | 4"), p("after")]],
    ["a block quote over lines", "> one\n>two\n   > three", [q("one two three")]],
    ["links and HTML stay as written", "[链接](http://x) <b>粗</b>", [p("[链接](http://x) <b>粗</b>")]],
    ["CRLF and CR line ends", "# A\r\n\r\ntext\rmore", [h(1, "A"), p("text more")]],
  ])("%s", (_label, text, blocks) => {
    expect(parseMarkdown(text).blocks).toEqual(blocks);
  });

  it("records headings with their levels and block indexes, and nests them by level", () => {
    const { blocks, toc } = parseMarkdown("# A\n\npara\n\n#### A1a\n\n## A1\n\nx\ny\n---\n# B");
    expect(blocks.map((b) => b.type)).toEqual(["h1", "p", "h3", "h2", "p", "h2", "h1"]);
    expect(toc).toEqual([
      { level: 1, title: "A", blockIdx: 0 },
      { level: 4, title: "A1a", blockIdx: 2 },
      { level: 2, title: "A1", blockIdx: 3 },
      { level: 2, title: "y", blockIdx: 5 },
      { level: 1, title: "B", blockIdx: 6 },
    ]);
    const tree = buildTree(toc);
    expect(tree.map((n) => [n.title, n.children.map((c) => c.title)])).toEqual([
      ["A", ["A1a", "A1", "y"]],
      ["B", []],
    ]);
    // a level-4 heading sits under the nearest heading of level 1 to 3
    expect(buildTree(parseMarkdown("## S\n\n#### deep").toc)[0].children[0]).toMatchObject({ title: "deep", level: 4 });
  });

  it("strips code spans last so that their asterisks stay", () => {
    expect(stripInline("`**x**` and **y**")).toBe("**x** and y");
    expect(stripInline("snake_case_name")).toBe("snakecasename");
  });
});

describe("MarkdownBook", () => {
  const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));

  it("reads the CRLF sample and its GB18030 copy (guessed) to the same book", async () => {
    const utf8 = await MarkdownBook.load(fixture("sample-crlf.md"));
    const gb = await MarkdownBook.load(new Blob([fixture("sample-gb18030.md")]));
    expect(utf8.encoding).toBe("utf-8");
    expect(gb.encoding).toBe("gbk");
    expect(gb.getBlocks()).toEqual(utf8.getBlocks());
    expect(utf8.getBlocks()).toEqual([
      h(1, "星河旅人"),
      h(2, "第一章 出发"),
      p("他终于走出了家门，code*span*留在身后。 这是同一段的第二行。"),
      q("引用的话 还有一行"),
      p("☑ 收拾行李"),
      p("☐ 告别朋友"),
      p("3. 第三件事"),
      p("名字 | 年龄"),
      p("张三 | 18"),
      p("李四 | 20"),
      h(3, "小节"),
      q("let a = 1;"),
      h(2, "第二章 归来"),
      q(ORNAMENT),
      p("完。"),
    ]);
    expect(utf8.tocBlockIndexes()).toEqual([
      { title: "星河旅人", blockIdx: 0 },
      { title: "第一章 出发", blockIdx: 1 },
      { title: "小节", blockIdx: 10 },
      { title: "第二章 归来", blockIdx: 12 },
    ]);
  });

  it("decodes with the stored encoding when one is given", async () => {
    const book = await MarkdownBook.load(fixture("sample-gb18030.md"), "gbk");
    expect(book.encoding).toBe("gbk");
    expect(book.getBlocks()[0]).toEqual(h(1, "星河旅人"));
  });
});
