// The study tools' results as Markdown documents: deep analysis, knowledge framework, mind map, review
// cards. Each builder takes the result and the book's title and gives lines joined by line feeds.
import type { MindMapNode } from "../../notes";
import type { KnowledgeFramework, OutlineNode } from "../pipelines";

export interface AnalysisDoc {
  coreThesis?: string;
  sections: { title: string; content?: string; items?: string[] }[];
  mermaidCode?: string;
}

export interface CardDoc {
  front: string;
  back: string;
}

export function analysisMarkdown(title: string, a: AnalysisDoc): string {
  const out = [`# 《${title}》深度分析`, ""];
  if (a.coreThesis) out.push("> " + a.coreThesis, "");
  a.sections.forEach((s, i) => {
    out.push(`## ${i + 1}. ${s.title}`, "");
    if (s.content) out.push(s.content, "");
    if (s.items?.length) out.push(...s.items.map((it) => "- " + it), "");
  });
  if (a.mermaidCode) out.push("## 框架流程图", "", "```mermaid", a.mermaidCode, "```", "");
  return out.join("\n");
}

function outlineLines(nodes: OutlineNode[], depth: number, out: string[]): void {
  const pad = "  ".repeat(depth);
  for (const n of nodes) {
    out.push(pad + "- " + n.title);
    for (const p of n.points ?? []) out.push(pad + "  - " + p);
    outlineLines(n.children ?? [], depth + 1, out);
  }
}

export function frameworkMarkdown(title: string, f: KnowledgeFramework): string {
  const out = [`# 《${title}》知识框架`, "", "## 全书逻辑主线", f.logicLine, "", `## 核心概念（${f.concepts.length}）`, ""];
  for (const c of f.concepts) {
    out.push(`- **${c.term}**` + (c.where ? `（${c.where}）` : "") + "：" + c.explain);
    for (const s of c.steps ?? []) out.push("  - " + s);
  }
  out.push("", "## 全书骨架", "");
  outlineLines(f.outline, 0, out);
  return out.join("\n");
}

function treeLines(node: MindMapNode, depth: number, out: string[]): void {
  out.push("  ".repeat(depth) + "- " + node.text);
  for (const c of node.children) treeLines(c, depth + 1, out);
}

export function mindMapMarkdown(title: string, root: MindMapNode): string {
  const out = [`# 《${title}》思维导图`, ""];
  treeLines(root, 0, out);
  return out.join("\n");
}

export function cardsMarkdown(title: string, cards: CardDoc[]): string {
  const out = [`# 《${title}》复习卡片（${cards.length}）`, ""];
  cards.forEach((c, i) => out.push(`## ${i + 1}. ${c.front}`, "", c.back, ""));
  return out.join("\n");
}
