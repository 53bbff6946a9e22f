import { beforeEach, describe, expect, it, vi } from "vitest";
import { analysisMarkdown, cardsMarkdown, frameworkMarkdown, mindMapMarkdown } from "./aiDocuments";

const save = vi.hoisted(() => ({ result: { ok: true, target: "/home/u/原则_思维导图.md" } as Record<string, unknown>, calls: [] as unknown[][] }));
const cards = vi.hoisted(() => ({ list: [] as { bookId: string; origin: string; front: string; back: string }[] }));
const maps = vi.hoisted(() => ({ map: null as unknown }));
vi.mock("../../host/save", async (orig) => ({
  ...(await orig<object>()),
  saveExportText: async (...args: unknown[]) => {
    save.calls.push(args);
    return save.result;
  },
}));
vi.mock("../../store", () => ({ repo: { listCards: (bookId: string) => cards.list.filter((c) => c.bookId === bookId) } }));
vi.mock("../../notes", () => ({ getCachedMindMap: () => maps.map }));

const { aiDocumentFileName, downloadAiDocument } = await import("./downloads");
const { keepKnowledgeFramework } = await import("../panels/knowledge/latest");
const { storeAnalysis } = await import("../panels/analysis/results");

describe("AI Markdown documents", () => {
  it("writes a deep analysis with thesis, numbered sections, items and the flow chart", () => {
    const md = analysisMarkdown("原则", {
      coreThesis: "痛苦加反思等于进步",
      sections: [{ title: "元问题", content: "为什么犯错", items: ["复盘", "记录"] }, { title: "空节" }],
      mermaidCode: "graph TD\nA-->B",
    });
    expect(md).toBe(
      ["# 《原则》深度分析", "", "> 痛苦加反思等于进步", "", "## 1. 元问题", "", "为什么犯错", "", "- 复盘", "- 记录", "", "## 2. 空节", "", "## 框架流程图", "", "```mermaid", "graph TD\nA-->B", "```", ""].join("\n"),
    );
  });

  it("writes a knowledge framework: concepts with place and steps, the outline nested two spaces a level", () => {
    const md = frameworkMarkdown("原则", {
      logicLine: "从痛苦到进步",
      concepts: [{ term: "极度透明", explain: "说真话", where: "第二章", steps: ["记录", "公开"] }, { term: "可信度", explain: "按能力加权" }],
      outline: [{ title: "生活原则", points: ["拥抱现实"], children: [{ title: "五步流程", points: [] }] }],
    });
    expect(md).toBe(
      [
        "# 《原则》知识框架", "", "## 全书逻辑主线", "从痛苦到进步", "", "## 核心概念（2）", "",
        "- **极度透明**（第二章）：说真话", "  - 记录", "  - 公开", "- **可信度**：按能力加权",
        "", "## 全书骨架", "", "- 生活原则", "  - 拥抱现实", "  - 五步流程",
      ].join("\n"),
    );
  });

  it("writes a mind map as a nested list and cards as numbered headings", () => {
    const leaf = (id: string, text: string) => ({ id, text, kind: "concept" as const, children: [] });
    expect(mindMapMarkdown("原则", { id: "root", text: "原则", kind: "root", children: [{ ...leaf("a", "生活"), children: [leaf("b", "现实")] }] })).toBe(
      "# 《原则》思维导图\n\n- 原则\n  - 生活\n    - 现实",
    );
    expect(cardsMarkdown("原则", [{ front: "问", back: "答" }])).toBe("# 《原则》复习卡片（1）\n\n## 1. 问\n\n答\n");
  });

  it("names the file by title, document and UTC date", () => {
    expect(aiDocumentFileName("原则: 生活/工作", "复习卡片", new Date(Date.UTC(2026, 11, 15, 23, 30)))).toMatch(/^原则.*生活.*工作_复习卡片_2026-12-15\.md$/);
  });
});

describe("downloadAiDocument", () => {
  beforeEach(() => {
    save.calls = [];
    cards.list = [];
    maps.map = null;
  });

  it("analysis: the book's newest deep analysis of any expert", async () => {
    const result = (engine: "literary" | "strategy", thesis: string) => ({ engine, bookType: "", confidence: "中" as const, coreThesis: thesis, sections: [], mermaidCode: "", at: 0 });
    storeAnalysis("b9", "strategy", result("strategy", "甲"));
    storeAnalysis("b9", "literary", result("literary", "乙"));
    storeAnalysis("b9", "strategy", result("strategy", "丙"));
    storeAnalysis("b10", "strategy", result("strategy", "别的书"));
    expect((await downloadAiDocument("analysis", "b9", "原则")).ok).toBe(true);
    expect(save.calls[0][1]).toBe("# 《原则》深度分析\n\n> 乙\n");
  });

  it.each([
    ["cards", "还没有 AI 卡片：先生成一次，再点下载"],
    ["mind", "还没有思维导图结果：先生成一次，再点下载"],
    ["knowledge", "还没有知识框架结果：先生成一次，再点下载"],
    ["analysis", "还没有深度分析结果：先生成一次，再点下载"],
  ] as const)("%s without a result says %s and saves nothing", async (tab, message) => {
    cards.list = [{ bookId: "b1", origin: "manual", front: "手写", back: "卡" }];
    expect(await downloadAiDocument(tab, "b1", "原则")).toEqual({ ok: false, message });
    expect(save.calls).toEqual([]);
  });

  it.each([
    [{ ok: true, target: "/x/a.md" }, { ok: true, message: "已保存：/x/a.md", path: "/x/a.md" }],
    [{ ok: true, target: "a.md", fallback: true }, { ok: true, message: "已下载：a.md", path: "a.md" }],
    [{ ok: false, error: "磁盘已满" }, { ok: false, message: "磁盘已满" }],
    [{ ok: false }, { ok: false, message: "保存失败" }],
    [{ ok: false, canceled: true }, { ok: false, message: "已取消保存" }],
  ])("saves only AI cards; a save of %j tells %j", async (result, outcome) => {
    save.result = result;
    cards.list = [
      { bookId: "b1", origin: "ai", front: "何为原则", back: "应对现实的方法" },
      { bookId: "b1", origin: "manual", front: "手写", back: "卡" },
    ];
    expect(await downloadAiDocument("cards", "b1", "原则")).toEqual(outcome);
    const [name, text, filter, ext] = save.calls[0] as string[];
    expect([name.endsWith(".md"), text, filter, ext]).toEqual([true, "# 《原则》复习卡片（1）\n\n## 1. 何为原则\n\n应对现实的方法\n", "Quillmar AI 文档", "md"]);
  });

  it("saves the knowledge framework made in this page for the book", async () => {
    save.result = { ok: true, target: "/x/k.md" };
    keepKnowledgeFramework("b9", { logicLine: "主线", concepts: [{ term: "复利", explain: "利滚利" }], outline: [] });
    expect(await downloadAiDocument("knowledge", "b9", "原则")).toEqual({ ok: true, message: "已保存：/x/k.md", path: "/x/k.md" });
    const [name, text] = save.calls[0] as string[];
    expect([/_知识框架_\d{4}-\d\d-\d\d\.md$/.test(name), text.split("\n").slice(0, 8)]).toEqual([
      true,
      ["# 《原则》知识框架", "", "## 全书逻辑主线", "主线", "", "## 核心概念（1）", "", "- **复利**：利滚利"],
    ]);
  });
});
