// The map as a Markdown outline: the root as the heading, every other node as a nested list item.
import type { MindMapDoc, MindMapNode } from "../types";

export function mindMapToMarkdown(doc: MindMapDoc): string {
  const lines = [`# ${doc.root.text}`];
  if (doc.root.note !== undefined) lines.push("", `> ${doc.root.note}`);
  lines.push("");
  const stack: [MindMapNode, number][] = doc.root.children.map((c) => [c, 1] as [MindMapNode, number]).reverse();
  while (stack.length) {
    const [node, depth] = stack.pop()!;
    const indent = "  ".repeat(depth - 1);
    lines.push(`${indent}- ${node.text}`);
    if (node.note !== undefined) lines.push(`${indent}  > ${node.note.replace(/\r?\n/g, " ")}`);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push([node.children[i], depth + 1]);
  }
  lines.push("", `<!-- Quillmar 思维导图 · ${new Date(doc.generatedAt).toISOString()} -->`);
  return lines.join("\n");
}
