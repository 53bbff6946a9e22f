// Mermaid mindmap code: reading it out of a model's answer, parsing it into a document, and writing
// documents and draft nodes back as code.
import type { MindMapDoc, MindMapNode } from "../../../notes/mindmap";
import type { DraftNode } from "./draft";

/** The mindmap code of an answer, cleaned line by line, or null. */
export function extractMermaid(answer: string): string | null {
  let body: string | null = null;
  for (const m of answer.matchAll(/```([^\n`]*)\n([\s\S]*?)```/g)) {
    const label = m[1].trim().toLowerCase();
    if (label === "" || label === "mermaid") {
      body = m[2];
      break;
    }
  }
  if (body === null) {
    const at = answer.indexOf("mindmap");
    if (at < 0) return null;
    body = answer.slice(at);
  }
  const lines: string[] = [];
  for (const raw of body.split("\n")) {
    const line = raw
      .replace(/^(\s*)(?:[-*] )+/, "$1")
      .replace(/\s*:::?\s*[\w-]+(?:\([^)]*\))?\s*$/, "")
      .replace(/\s+$/, "");
    if (!line.trim()) continue;
    if (lines.length && (/^\s*```/.test(line) || line.trim() === "mindmap")) continue;
    lines.push(line);
  }
  return lines.length ? lines.join("\n") : null;
}

const BRACKETS: [string, string][] = [
  ["((", "))"],
  ["([", "])"],
  ["(", ")"],
  ["[", "]"],
  ["{", "}"],
];

function lineText(line: string): string {
  for (const [open, close] of BRACKETS) {
    const at = line.indexOf(open);
    if (at < 0) continue;
    const end = line.indexOf(close, at + open.length);
    if (end >= 0) return line.slice(at + open.length, end).trim();
  }
  return line.trim();
}

const kindAt = (depth: number) => (depth === 2 ? "chapter" : depth === 3 ? "concept" : "example");

/** A document from mindmap code (indentation gives the tree), or null when the root has no children. */
export function parseMermaidMindmap(code: string, title: string, now = Date.now()): MindMapDoc | null {
  const lines = code
    .split(/\r?\n/)
    .map((l) => l.replace(/\t/g, "  "))
    .filter((l) => l.trim() !== "" && l.trim() !== "mindmap")
    .map((l) => ({ indent: l.length - l.trimStart().length, text: lineText(l) }))
    .filter((l) => l.text !== "");
  if (!lines.length) return null;
  let n = 0;
  const root: MindMapNode = { id: `n${++n}`, text: lines[0].text || title, kind: "root", children: [] };
  const stack: { node: MindMapNode; indent: number }[] = [{ node: root, indent: lines[0].indent }];
  for (const line of lines.slice(1)) {
    while (stack.length > 1 && stack[stack.length - 1].indent >= line.indent) stack.pop();
    const node: MindMapNode = { id: `n${++n}`, text: line.text, kind: kindAt(stack.length + 1), children: [] };
    stack[stack.length - 1].node.children.push(node);
    stack.push({ node, indent: line.indent });
  }
  if (!root.children.length) return null;
  return { root, title, engine: "llm", generatedAt: now };
}

const cleanText = (s: string) =>
  s
    .replace(/[()[\]{}]/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .slice(0, 40);

interface TreeLike {
  text: string;
  children: readonly TreeLike[];
}

function writeMindmap(title: string, top: readonly TreeLike[]): string {
  const lines = ["mindmap", `  root((${cleanText(title) || "未命名"}))`];
  const walk = (nodes: readonly TreeLike[], depth: number) => {
    for (const node of nodes) {
      lines.push(`${"  ".repeat(depth)}${cleanText(node.text) || "未命名"}`);
      walk(node.children, depth + 1);
    }
  };
  walk(top, 2);
  return lines.join("\n");
}

export function mindmapToMermaid(doc: MindMapDoc): string {
  return writeMindmap(doc.title || doc.root.text || "全文", doc.root.children);
}

const asTree = (n: DraftNode): TreeLike => ({ text: n.label, children: n.children.map(asTree) });

export function draftNodesToMermaid(nodes: readonly DraftNode[], title: string): string {
  return writeMindmap(title, nodes.map(asTree));
}

const draftKind = (level: number) => (level <= 1 ? "chapter" : level === 2 ? "concept" : "example");

export function draftNodesToDoc(title: string, nodes: readonly DraftNode[], now = Date.now()): MindMapDoc {
  const toNode = (n: DraftNode): MindMapNode => ({ id: n.id, text: n.label, kind: draftKind(n.level), children: n.children.map(toNode) });
  return { title, engine: "llm", generatedAt: now, root: { id: "root", text: title || "全书", kind: "root", children: nodes.map(toNode) } };
}
