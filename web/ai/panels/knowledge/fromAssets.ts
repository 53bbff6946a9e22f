// What the knowledge panel and the mind map show for a book with cached analysis materials, derived
// locally and at once: the framework, the one-sentence summary and the mind map.
import type { BookAssets } from "../../../creator";
import type { MindMapDoc, MindMapNode } from "../../../notes/mindmap";
import type { FrameworkConcept, KnowledgeFramework, OnePageSummary, OutlineNode } from "../../pipelines";

const OUTLINE_BRANCHES: [string, number, (a: BookAssets) => string[]][] = [
  ["核心概念", 12, (a) => a.concepts.map((c) => c.term)],
  ["可操作方法", 12, (a) => a.methods.map((m) => m.action)],
  ["高分红句", 10, (a) => a.quotes.map((q) => q.text)],
  ["典型案例", 8, (a) => a.cases.map((c) => c.summary)],
  ["读者痛点", 8, (a) => a.scenes.map((s) => s.text)],
];

const located = (chapter: string) => (chapter.trim() ? { where: chapter } : {});

export function frameworkFromAssets(assets: BookAssets, title: string): KnowledgeFramework {
  const concepts: FrameworkConcept[] = [
    ...assets.concepts.map((c) => ({ term: c.term, explain: c.plain, ...located(c.chapter) })),
    ...assets.methods.map((m) => ({
      term: m.action,
      explain: m.steps.length ? m.steps.join("；") : m.scope,
      ...(m.steps.length ? { steps: m.steps } : {}),
      ...located(m.chapter),
    })),
  ];
  const outline: OutlineNode[] = [];
  for (const [name, max, texts] of OUTLINE_BRANCHES) {
    const points = texts(assets)
      .slice(0, max)
      .filter((t) => t.length >= 2);
    if (points.length) outline.push({ title: name, points });
  }
  const { thesis, domain } = assets.coordinate;
  return { logicLine: thesis || `《${title}》· ${domain}`, concepts, outline };
}

export function summaryFromAssets(assets: BookAssets): OnePageSummary {
  const { thesis, domain } = assets.coordinate;
  return { question: thesis || "", solution: domain || "", bullets: assets.concepts.slice(0, 5).map((c) => c.term) };
}

const CUT_MARKS = ["，", "。", "、", "；", "：", "！", "？"];

/** Without white space, at most n characters, ended at a mark in the second half when there is one. */
export function cutText(text: string, n: number): string {
  const flat = text.replace(/\s+/g, "");
  if (flat.length <= n) return flat;
  const head = flat.slice(0, n);
  const at = Math.max(...CUT_MARKS.map((m) => head.lastIndexOf(m)));
  return at >= Math.floor(n / 2) ? head.slice(0, at) : head;
}

export function mindMapFromAssets(assets: BookAssets, title: string, now = Date.now()): MindMapDoc {
  let n = 0;
  const leaf = (text: string, kind: string, note?: string, chapter?: string): MindMapNode => {
    const node: MindMapNode = { id: `n${++n}`, text: cutText(text, 20), kind, children: [] };
    if (note) node.note = note.slice(0, 200);
    if (chapter) node.ref = { chapter };
    return node;
  };
  const withChild = (parent: MindMapNode, text: string | undefined) => {
    if (text) parent.children.push(leaf(text, parent.kind));
    return parent;
  };
  const branch = (text: string, kind: string, children: MindMapNode[]): MindMapNode => ({ id: `n${++n}`, text, kind, children });

  const branches: MindMapNode[] = [];
  const add = (text: string, kind: string, children: MindMapNode[]) => {
    if (children.length) branches.push(branch(text, kind, children));
  };
  add(
    "为什么会这样",
    "concept",
    assets.concepts.slice(0, 3).map((c) => withChild(leaf(c.term, "concept", c.plain, c.chapter), cutText(c.plain, 18))),
  );
  add(
    "具体怎么做",
    "relation",
    assets.methods.slice(0, 3).map((m) => withChild(leaf(m.action, "relation", m.scope || m.steps.join("；"), m.chapter), m.steps[0])),
  );
  add(
    "你是不是也这样",
    "example",
    assets.scenes.slice(0, 2).map((s) => leaf(s.text, "example", undefined, s.chapter)),
  );
  add(
    "记住这一句",
    "emphasis",
    assets.quotes.slice(0, 1).map((q) => leaf(q.text, "emphasis", `${q.chapter} · ${q.score.level}`, q.chapter)),
  );
  if (!branches.length) {
    branches.push(branch("核心概念", "concept", assets.concepts.slice(0, 3).map((c) => leaf(c.term, "concept", c.plain, c.chapter))));
  }
  const root: MindMapNode = { id: "root", text: cutText(title, 18) || "全书", kind: "root", children: branches };
  const thesis = cutText(assets.coordinate.thesis, 28);
  if (thesis) root.note = thesis;
  return { root, title, engine: "local-heuristic", generatedAt: now };
}
