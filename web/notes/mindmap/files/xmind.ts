// The map as an XMind file: a stored ZIP of content.xml and its manifest.
import type { MindMapDoc, MindMapNode } from "../types";
import { writeStoredZip } from "./storedZip";
import { escapeXml } from "./xml";

const DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="no"?>';

function writeTopic(node: MindMapNode, indent: string, isRoot: boolean, lines: string[]): void {
  let attrs = ` id="topic-${escapeXml(node.id)}"`;
  if (isRoot) attrs += ' structure-class="org.xmind.ui.logic.right"';
  if (node.collapsed) attrs += ' branch="folded"';
  const inner = indent + "  ";
  lines.push(`${indent}<topic${attrs}>`, `${inner}<title>${escapeXml(node.text)}</title>`);
  if (node.note !== undefined) lines.push(`${inner}<notes><plain>${escapeXml(node.note)}</plain></notes>`);
  if (node.children.length) {
    lines.push(`${inner}<children>`, `${inner}  <topics type="attached">`);
    for (const c of node.children) writeTopic(c, inner + "    ", false, lines);
    lines.push(`${inner}  </topics>`, `${inner}</children>`);
  }
  lines.push(`${indent}</topic>`);
}

export function mindMapToXMindContent(doc: MindMapDoc): string {
  const lines = [DECLARATION, '<xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0" version="2.0">', '  <sheet id="sheet-1">'];
  writeTopic(doc.root, "    ", true, lines);
  lines.push("  </sheet>", "</xmap-content>");
  return lines.join("\n");
}

const MANIFEST = [
  DECLARATION,
  '<manifest xmlns="urn:xmind:xmap:xmlns:manifest:1.0">',
  '  <file-entry full-path="content.xml" media-type="text/xml"/>',
  '  <file-entry full-path="META-INF/" media-type=""/>',
  '  <file-entry full-path="META-INF/manifest.xml" media-type="text/xml"/>',
  "</manifest>",
].join("\n");

export function mindMapToXMind(doc: MindMapDoc, date: Date = new Date()): Uint8Array {
  const utf8 = new TextEncoder();
  return writeStoredZip(
    [
      { name: "content.xml", data: utf8.encode(mindMapToXMindContent(doc)) },
      { name: "META-INF/manifest.xml", data: utf8.encode(MANIFEST) },
    ],
    date,
  );
}
