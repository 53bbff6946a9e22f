// The map as a FreeMind file (.mm), which FreeMind and Freeplane open.
import type { MindMapDoc, MindMapNode } from "../types";
import { escapeXml, XML_DECLARATION } from "./xml";

function writeNode(node: MindMapNode, indent: string, lines: string[]): void {
  let attrs = `TEXT="${escapeXml(node.text)}"`;
  if (node.note !== undefined) attrs += ` NOTE="${escapeXml(node.note)}"`;
  if (node.collapsed) attrs += ' FOLDED="true"';
  if (node.children.length === 0) {
    lines.push(`${indent}<node ${attrs}/>`);
    return;
  }
  lines.push(`${indent}<node ${attrs}>`);
  for (const c of node.children) writeNode(c, indent + "  ", lines);
  lines.push(`${indent}</node>`);
}

export function mindMapToFreeMind(doc: MindMapDoc): string {
  const lines = [XML_DECLARATION, '<map version="1.0.1">'];
  writeNode(doc.root, "  ", lines);
  lines.push("</map>");
  return lines.join("\n");
}
