// The table of contents of an HTML book: its meaningful headings, nested by level relative to the first.
import type { TocNode } from "../types";
import type { Heading } from "./extract";

const MEANINGFUL = /[\p{L}\p{N}\p{Script=Han}]/u;

export function headingsToc(headings: Heading[]): TocNode[] {
  const kept = headings.filter((h) => h.title.trim().length >= 2 && MEANINGFUL.test(h.title));
  if (!kept.length) return [];
  const base = kept[0].level;
  const roots: TocNode[] = [];
  const stack: { node: TocNode; depth: number }[] = [];
  for (const h of kept) {
    const node: TocNode = { title: h.title.trim(), blockIndex: h.blockIndex, level: h.level, children: [] };
    const depth = Math.max(1, h.level - base + 1);
    while (stack.length && stack[stack.length - 1].depth >= depth) stack.pop();
    (stack.length ? stack[stack.length - 1].node.children : roots).push(node);
    stack.push({ node, depth });
  }
  return roots;
}
