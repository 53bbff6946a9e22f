import { describe, expect, it } from "vitest";
import { lintKindLabel } from "./labels";
import { lintDocument, type LintBlock } from "./lintDocument";

const p = (text: string, links?: unknown): LintBlock => ({ type: "p", text, links });
const h = (level: 1 | 2 | 3, text = "标题"): LintBlock => ({ type: `h${level}`, text });
const img = (alt?: unknown): LintBlock => ({ type: "img", alt });
const kinds = (blocks: LintBlock[]) => lintDocument([h(1), ...blocks]).issues.map((i) => `${i.kind}:${i.severity}@${i.blockIdx}`);

describe("lintDocument", () => {
  it.each([
    [false, [], 100],
    [true, ["scanned-pdf:error@-1"], 88],
  ])("a book without blocks, scanned %s", (isScanned, expected, score) => {
    const r = lintDocument([], { isScanned, format: "pdf" });
    expect(r.issues.map((i) => `${i.kind}:${i.severity}@${i.blockIdx}`)).toEqual(expected);
    expect(r.score).toBe(score);
  });

  it.each([
    ["pdf", "这是扫描版 PDF，没有文字层"],
    ["epub", "这本书没有可提取的文字层"],
  ])("names a scanned %s", (format, message) => {
    expect(lintDocument([], { isScanned: true, format }).issues[0].message).toBe(message);
  });

  it("reports a skipped level on the deeper heading", () => {
    const r = lintDocument([h(1), p("正文"), h(3, "细节")]);
    expect(r.issues).toEqual([
      { kind: "heading-skip", severity: "warn", blockIdx: 2, message: "标题跳级：H1 之后直接是 H3", suggestion: "把这一级改成 H2，或在中间补一个 H2 标题。跳级会让目录层级断掉。", excerpt: "细节" },
    ]);
    expect(r.score).toBe(95);
  });

  it("lets a book start at H2 but misses its H1 at the end", () => {
    expect(lintDocument([h(2), p("正文")]).issues.map((i) => `${i.kind}@${i.blockIdx}`)).toEqual(["heading-missing-h1@-1"]);
  });

  it.each([
    ["four headings in a row report once, at the fourth", [h(2), h(2), h(2), p("x")], ["heading-stack:info@3"]],
    ["seven in a row still once", [h(2), h(2), h(2), h(2), h(2), h(2)], ["heading-stack:info@3"]],
    ["an image does not break the run", [h(2), img("示意图"), h(2), h(2)], ["heading-stack:info@4"]],
    ["a paragraph does", [h(2), h(2), p("x"), h(2), h(2)], []],
    ["an empty heading", [p("x"), h(2, "  ")], ["heading-empty:warn@2"]],
    ["a heading of 61 characters", [p("x"), h(2, "长".repeat(61))], ["heading-too-long:info@2"]],
  ])("%s", (_name, blocks, expected) => {
    expect(kinds(blocks as LintBlock[])).toEqual(expected);
  });

  it.each([
    ["cover.png", "img-alt-filename:warn@1", '图片的 alt 是文件名（"cover.png"）'],
    ["images/a", "img-alt-filename:warn@1", '图片的 alt 是文件名（"images/a"）'],
    ["IMAGE", "img-alt-missing:warn@1", '图片的 alt 是占位文字（"IMAGE"）'],
    ["", "img-alt-missing:error@1", "有图片缺少替代文本（alt）"],
    [undefined, "img-alt-missing:error@1", "有图片缺少替代文本（alt）"],
    ["长".repeat(121), "img-alt-missing:info@1", "图片 alt 过长（121 字）"],
  ])("the alt %j", (alt, expected, message) => {
    const r = lintDocument([h(1), img(alt)]);
    expect(r.issues.map((i) => `${i.kind}:${i.severity}@${i.blockIdx}`)).toEqual([expected]);
    expect(r.issues[0].message).toBe(message);
  });

  it("finds nothing wrong with a descriptive alt", () => {
    expect(kinds([img("图 3-2 课堂勋章发放流程")])).toEqual([]);
  });

  it.each([
    [{ text: "Read More", href: "/a" }, "link-vague:warn@1", "Read More"],
    [{ text: "这里", href: "/a" }, "link-vague:warn@1", "这里"],
    [{ text: " ", href: "/a" }, "link-vague:error@1", "/a"],
    [{ text: "https://example.com/a/very/long/path", href: "/a" }, "link-bare-url:info@1", "https://example.com/a/very/long/path"],
    [{ text: 5, href: 7 }, "link-vague:error@1", undefined],
  ])("the link %j", (link, expected, excerpt) => {
    const r = lintDocument([h(1), p("见", [link, "not a link", null])]);
    expect(r.issues.map((i) => `${i.kind}:${i.severity}@${i.blockIdx}`)).toEqual([expected]);
    expect(r.issues[0].excerpt).toBe(excerpt);
    expect(r.stats.links).toBe(1);
  });

  it.each([
    ["two numbered paragraphs", [p("1. 一"), p("2. 二")], ["list-fake:info@1"]],
    ["one alone", [p("1. 一")], []],
    ["bullets with an image between", [p("• 一"), img("示意图"), p("（3） 三")], ["list-fake:info@1"]],
    ["no space after the marker", [p("1.一"), p("2.二")], []],
    ["two rows aligned with spaces", [p("名称  数量  价格"), p("苹果  3  5")], ["table-fake:warn@1"]],
    ["one gap is no table", [p("名称  数量"), p("苹果  3")], []],
  ])("%s", (_name, blocks, expected) => {
    expect(kinds(blocks as LintBlock[])).toEqual(expected);
  });

  it("sorts by severity, then block, and scores by weight", () => {
    const r = lintDocument([h(2), img(""), p("x", [{ text: "这里", href: "" }]), img("photo")], { isScanned: true });
    expect(r.issues.map((i) => `${i.severity}@${i.blockIdx}`)).toEqual(["error@-1", "error@1", "warn@2", "warn@3", "info@-1"]);
    expect(r.score).toBe(100 - 12 - 12 - 5 - 5 - 1);
    expect(r.stats).toEqual({ blocks: 4, headings: 1, images: 2, links: 1, words: 3 });
  });

  it("never goes below zero", () => {
    expect(lintDocument(Array.from({ length: 20 }, () => img(""))).score).toBe(0);
  });
});

describe("lintKindLabel", () => {
  it.each([
    ["heading-skip", "标题跳级"],
    ["scanned-pdf", "扫描版无文字层"],
    ["unknown-kind", "unknown-kind"],
    ["toString", "toString"],
  ])("%s", (kind, label) => {
    expect(lintKindLabel(kind)).toBe(label);
  });
});
