import { describe, expect, it } from "vitest";
import { ANALYSIS_EXPERTS } from "../../domains";
import { parseAnalysisMarkdown } from "./parse";
import { expertPrompt } from "./prompt";

const LITERARY = ["叙事图谱", "人物动力轴", "符号母题", "文本张力", "时代切片", "读者共情预测"];
const report = (titles: string[], numbering = (i: number) => `${i + 1}. `) =>
  titles.map((t, i) => `## ${numbering(i)}${t}\n第${i + 1}段正文。\n- 条目甲\n- 条目乙`).join("\n\n");

describe("parseAnalysisMarkdown", () => {
  it.each([
    ["digits and a full stop", (i: number) => `${i + 1}. `],
    ["Chinese numerals and 、", (i: number) => `${"一二三四五六"[i]}、`],
    ["digits and a full-width bracket", (i: number) => `${i + 1}）`],
  ])("six sections headed with %s keep the expert's titles, numbering removed", (_name, numbering) => {
    const a = parseAnalysisMarkdown("literary", report(LITERARY, numbering));
    expect(a.sections.map((s) => s.title)).toEqual(LITERARY);
    expect(a.sections[0]).toEqual({ title: "叙事图谱", content: "第1段正文。", items: ["条目甲", "条目乙"] });
    expect(a).toMatchObject({ engine: "literary", bookType: "文学", confidence: "中", coreThesis: "", mermaidCode: "" });
  });

  it("a third section under another title takes the expert's third title; a seventh keeps its own", () => {
    const titles = [...LITERARY.slice(0, 2), "意象之网", ...LITERARY.slice(3), "补充"];
    expect(parseAnalysisMarkdown("literary", report(titles)).sections.map((s) => s.title)).toEqual([...LITERARY, "补充"]);
  });

  it("a report without headings is one section of its first 4,000 characters under the expert's first title", () => {
    const text = "没有标题的长文。".repeat(800);
    expect(parseAnalysisMarkdown("strategy", text).sections).toEqual([{ title: "元问题重构", content: text.slice(0, 4000) }]);
    expect(parseAnalysisMarkdown("strategy", "  \n ").sections).toEqual([]);
  });

  it("reads the thesis (with the lines before it), the flowchart, items up to 8, and drops the chart's loose lines", () => {
    const md = [
      "开场白",
      "## 一句话论点",
      "> 人生就是不断选择。",
      "### 1. 元问题重构",
      ...Array.from({ length: 10 }, (_, i) => `* 要点${i}`),
      "```python",
      "print('不是流程图')",
      "## 不是标题",
      "```",
      "## 框架流程图",
      "下图是框架：",
      "```mermaid",
      "  graph td",
      "  A[起点] --> B[落点]",
      "```",
      "#### 四级标题算正文",
      "## 2. 逻辑推演",
      "• 价值 = 体验 − 成本",
    ].join("\r\n");
    const a = parseAnalysisMarkdown("strategy", md);
    expect(a.coreThesis).toBe("开场白\n人生就是不断选择。");
    expect(a.mermaidCode).toBe("  graph td\n  A[起点] --> B[落点]");
    expect(a.sections).toEqual([
      { title: "元问题重构", items: Array.from({ length: 8 }, (_, i) => `要点${i}`) },
      { title: "逻辑推演", items: ["价值 = 体验 − 成本"] },
    ]);
  });

  it("a later flowchart block replaces an earlier one", () => {
    const md = "## 框架流程图\n```\nflowchart LR\nA-->B\n```\n```\nflowchart TD\nC-->D\n```\n## 叙事图谱\n正文";
    expect(parseAnalysisMarkdown("literary", md).mermaidCode).toBe("flowchart TD\nC-->D");
  });
});

describe("expertPrompt", () => {
  it.each(ANALYSIS_EXPERTS.map((e) => [e.id, e] as const))("%s: persona, logic, the skeleton of its six sections, the rules", (_id, expert) => {
    const p = expertPrompt(expert.id, "原则");
    expect(p.startsWith(`${expert.persona}。请对《原则》做${expert.name}式的拆解。\n底层逻辑：${expert.logic}。\n`)).toBe(true);
    expert.sections.forEach((s, i) => expect(p).toContain(`## ${i + 1}. ${s.title}\n${s.ask}`));
    expect(p).toContain("## 一句话论点\n> 一句话概括全书核心论点");
    expect(p).toContain("## 框架流程图\n```mermaid\nflowchart LR\n  A[起点] --> B[中段] --> C[落点]\n```");
    expect(p.endsWith("这张分析会带上 Quillmar 品牌水印分享出去，请保证内容经得起公开审视。")).toBe(true);
    // what the model is told to write, the parser reads back
    const echo = parseAnalysisMarkdown(expert.id, p.split("【输出格式】")[1]);
    expect(echo.sections.map((s) => s.title)).toEqual(expert.sections.map((s) => s.title));
  });
});
