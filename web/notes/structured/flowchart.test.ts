// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { cleanFlowLabel, flowLayers, parseFlowNode, parseMermaidFlowchart, renderFlowchartSvg } from "./flowchart";
import { checkSvgWithTools, svgTexts, TOOL_TIMEOUT } from "./testkit/svgTools";

const DECISION = "graph TD\nA[开始] --> B{判断}\nB -->|是| C[结束]";

/** x of each node's rectangle, in node order. */
const rectXs = (svg: string) => [...svg.matchAll(/<rect x="([\d.]+)"/g)].map((m) => Number(m[1]));

describe("parseMermaidFlowchart", { timeout: TOOL_TIMEOUT }, () => {
  it("reads nodes with their shapes' labels and labelled edges", () => {
    expect(parseMermaidFlowchart(DECISION)).toEqual({
      nodes: [
        { id: "A", label: "开始" },
        { id: "B", label: "判断" },
        { id: "C", label: "结束" },
      ],
      edges: [
        { from: "A", to: "B" },
        { from: "B", to: "C", label: "是" },
      ],
    });
  });

  it("gives a node known first by its bare id the first real label it gets", () => {
    const g = parseMermaidFlowchart("flowchart LR\nA --> B\nA[开始] --> C\nA[别的] --> D");
    expect(g!.nodes.find((n) => n.id === "A")!.label).toBe("开始");
  });

  it("skips fences, comments, statements and class suffixes; chains arrows of every kind", () => {
    const g = parseMermaidFlowchart(
      "```mermaid\nflowchart LR\n%% a comment\nsubgraph 一组\nstyle A fill:#f9f\nclassDef hot fill:#f00\nA:::hot --> B --- C -.-> D ==> E ---> F;\nend\n```",
    );
    expect(g!.nodes.map((n) => n.id)).toEqual(["A", "B", "C", "D", "E", "F"]);
    expect(g!.edges.map((e) => `${e.from}${e.to}`)).toEqual(["AB", "BC", "CD", "DE", "EF"]);
  });

  it.each([
    ["no header", "A --> B"],
    ["a header only", "graph TD"],
    ["empty", ""],
  ])("gives null for %s", (_, text) => expect(parseMermaidFlowchart(text)).toBeNull());

  it.each([
    ["A((圆))", "圆"],
    ["A([体育场])", "体育场"],
    ["A[[子程序]]", "子程序"],
    ["A[(数据库)]", "数据库"],
    ["A{{六边形}}", "六边形"],
    ["A(圆角)", "圆角"],
    ["A>旗帜]", "旗帜"],
    ['A["引号 <br> 换行"]', "引号 换行"],
    ["A[]", "A"],
    ["A<奇怪>", "A"],
    ["节点一", "节点一"],
  ])("node text %s has the label %s", (text, label) => expect(parseFlowNode(text)!.label).toBe(label));

  it("cleans labels: quotes and backticks, <br>, white space", () => expect(cleanFlowLabel(' "`一\n二<br/>三`" ')).toBe("一 二 三"));
});

describe("renderFlowchartSvg", { timeout: TOOL_TIMEOUT }, () => {
  it("lays the decision out in three columns from left to right", () => {
    const { svg, width, height } = renderFlowchartSvg(parseMermaidFlowchart(DECISION)!);
    const xs = rectXs(svg);
    expect(xs[0]).toBeLessThan(xs[1]);
    expect(xs[1]).toBeLessThan(xs[2]);
    expect(height).toBe(34);
    expect(svgTexts(svg)).toEqual(["是", "开始", "判断", "结束"]);
    expect(checkSvgWithTools(svg)).toEqual({ width, height });
  });

  it("ends on a cycle and puts A and B in two columns", () => {
    const g = parseMermaidFlowchart("graph LR\nA --> B --> A")!;
    expect(g.edges).toHaveLength(2);
    expect(new Set(flowLayers(g).values()).size).toBe(2);
    const xs = rectXs(renderFlowchartSvg(g).svg);
    expect(xs[0]).not.toBe(xs[1]);
  });

  it("stacks a column's nodes and centres the shorter column", () => {
    const { svg, height } = renderFlowchartSvg(parseMermaidFlowchart("graph LR\nA --> B\nA --> C\nA --> D")!);
    expect(height).toBe(3 * 34 + 2 * 14);
    const ys = [...svg.matchAll(/<rect x="[\d.]+" y="([\d.]+)"/g)].map((m) => Number(m[1]));
    expect(ys).toEqual([48, 0, 48, 96]);
  });

  it("wraps long labels into at most three lines within maxNodeW", () => {
    const long = "这是一个非常非常长的节点标签，需要折成好几行才能放下，甚至超过三行也只显示三行";
    const { svg } = renderFlowchartSvg({ nodes: [{ id: "A", label: long }], edges: [] }, { maxNodeW: 120 });
    expect(svgTexts(svg)).toHaveLength(3);
    const w = Number(/<rect [^>]* width="([\d.]+)"/.exec(svg)![1]);
    expect(w).toBeLessThanOrEqual(120);
    expect(w).toBeGreaterThan(100);
  });

  it("escapes labels and leaves the outer element off when bare", () => {
    const g = { nodes: [{ id: "A", label: `<script>&"` }, { id: "B", label: "b" }], edges: [{ from: "A", to: "B", label: "<i>" }] };
    const bare = renderFlowchartSvg(g, { bare: true });
    expect(bare.svg).not.toContain("<svg");
    expect(bare.svg).not.toContain("<script");
    const full = renderFlowchartSvg(g);
    expect(svgTexts(full.svg)).toEqual(["<i>", `<script>&"`, "b"]);
  });
});
