// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { renderCardSvg, type SvgCardBlock } from "./cardSvg";
import { renderFlowchartSvg, parseMermaidFlowchart } from "./flowchart";
import { checkSvgWithTools, svgTexts, TOOL_TIMEOUT } from "./testkit/svgTools";

/** The y of the first <text> whose content is `content`. */
const textY = (svg: string, content: string) => Number(new RegExp(`<text x="[\\d.]+" y="([\\d.]+)"[^>]*>${content}</text>`).exec(svg)?.[1]);

const EVERY_KIND: SvgCardBlock[] = [
  { kind: "title", text: "小标题" },
  { kind: "meta", items: ["共 12 张", "SM-2 间隔重复"] },
  { kind: "h1", text: "一级标题" },
  { kind: "term", text: "术语" },
  { kind: "card", term: "复利", tag: "AI", lines: [{ label: "答", text: "利滚利。".repeat(30) }, { text: "无标签的一行" }], bullets: ["要点一", "要点二"] },
  { kind: "h2", text: "二级标题" },
  { kind: "p", text: "正文段落。".repeat(40) },
  { kind: "quote", text: "引用的话" },
  { kind: "num", index: 1, text: "第一步" },
  { kind: "check", text: "检查项" },
  { kind: "kv", front: "问题？", back: "答案。", tag: "手动" },
  { kind: "divider" },
  { kind: "spacer", h: 8 },
];

describe("renderCardSvg", { timeout: TOOL_TIMEOUT }, () => {
  it.each([
    ["with a subtitle", "副标题", 140],
    ["without one", undefined, 110],
  ])("starts the first block 24 px below the bar %s", (_, subtitle, top) => {
    const { svg } = renderCardSvg({ title: "标题", subtitle, blocks: [{ kind: "p", text: "第一段" }] });
    expect(textY(svg, "第一段")).toBe(top + 14);
  });

  it("adds up the blocks' heights, 26 px after the last, and 60 px of brand strip", () => {
    const blocks: SvgCardBlock[] = [{ kind: "p", text: "一行" }, { kind: "divider" }, { kind: "spacer", h: 10 }, { kind: "unknown" } as unknown as SvgCardBlock];
    const r = renderCardSvg({ title: "T", blocks });
    expect(r.watermarkY).toBe(110 + (27 + 24) + 26 + 10 + 26);
    expect(r.height).toBe(r.watermarkY + 60);
    expect(renderCardSvg({ title: "T", blocks, watermark: false }).height).toBe(r.watermarkY);
  });

  it("scales a flow block wider than the content to fit: 784 / 1200 = 0.653", () => {
    const r = renderCardSvg({ title: "T", blocks: [{ kind: "flow", body: "<g/>", w: 1200, h: 300 }] });
    expect(r.svg).toContain('transform="translate(48,116) scale(0.653)"');
    expect(r.watermarkY).toBe(110 + 300 * 0.653 + 24 + 26);
    expect(r.height).toBe(Math.ceil(r.watermarkY + 60));
  });

  it("keeps the width at least 420", () => {
    expect(renderCardSvg({ title: "T", blocks: [], width: 300 }).width).toBe(420);
    expect(renderCardSvg({ title: "T", blocks: [] }).width).toBe(880);
  });

  it("is XML that rsvg-convert renders, every kind of block and a flowchart included", () => {
    const flow = renderFlowchartSvg(parseMermaidFlowchart("graph TD\nA[开始] --> B{判断}\nB -->|是| C[结束]")!, { bare: true });
    const r = renderCardSvg({ title: "《原则》复习卡片", subtitle: "Quillmar · 一页看完这本书的问答", blocks: [...EVERY_KIND, { kind: "flow", body: flow.svg, w: flow.width, h: flow.height }] });
    expect(checkSvgWithTools(r.svg, 2)).toEqual({ width: 2 * r.width, height: 2 * r.height });
    expect(r.svg.split("\n").length).toBeGreaterThan(40);
  });

  it("escapes texts, so & < \" in a title and blocks come back as written", () => {
    const title = `A&B <C> "D"`;
    const r = renderCardSvg({ title, blocks: [{ kind: "p", text: "<script>alert(1)</script>" }, { kind: "meta", items: ['"x"'] }] });
    checkSvgWithTools(r.svg);
    const texts = svgTexts(r.svg);
    expect(texts[0]).toBe(title);
    expect(texts).toContain("<script>alert(1)</script>");
    expect(texts).toContain('"x"');
    expect(r.svg).not.toContain("<script");
  });

  it("keeps colour overrides inside their attributes", () => {
    const r = renderCardSvg({ title: "T", blocks: [{ kind: "p", text: "x" }], theme: { accent: '"/><script>x</script>' } });
    expect(r.svg).not.toContain("<script");
    checkSvgWithTools(r.svg);
  });
});
