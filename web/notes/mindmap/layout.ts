// Turns a mind map into positioned boxes and connectors: children to the right of their parent, or, in
// the balanced form, the root's branches split between its right and left.
import { measureMindMapText, wrapNodeText } from "./text";
import type { LaidOutNode, LayoutEdge, LayoutOptions, MindMapLayout, MindMapNode } from "./types";

export const MINDMAP_LAYOUT_DEFAULTS: LayoutOptions = {
  fontSize: 13,
  lineHeight: 18,
  padX: 10,
  padY: 7,
  gapX: 44,
  gapY: 10,
  maxTextWidth: 210,
  balanced: false,
};

interface Box {
  node: MindMapNode;
  lines: string[];
  w: number;
  h: number;
  /** Height of the visible subtree. */
  sub: number;
  kids: Box[];
  out: LaidOutNode;
}

function measure(node: MindMapNode, depth: number, parentId: string | null, o: LayoutOptions): Box {
  const lines = wrapNodeText(node.text, o.maxTextWidth, o.fontSize);
  const textW = Math.max(8, ...lines.map((l) => measureMindMapText(l, o.fontSize)));
  const w = Math.round(textW + 2 * o.padX);
  const h = Math.round(lines.length * o.lineHeight + 2 * o.padY);
  const kids = node.collapsed ? [] : node.children.map((c) => measure(c, depth + 1, node.id, o));
  const sub = kids.length ? Math.max(h, blockHeight(kids, o)) : h;
  const out: LaidOutNode = {
    id: node.id,
    text: node.text,
    lines,
    kind: node.kind,
    depth,
    x: 0,
    y: 0,
    w,
    h,
    side: "right",
    parentId,
    hasChildren: node.children.length > 0,
    childCount: node.children.length,
    collapsed: !!node.collapsed,
  };
  if (node.ref !== undefined) out.ref = node.ref;
  if (node.confidence !== undefined) out.confidence = node.confidence;
  if (node.note !== undefined) out.note = node.note;
  return { node, lines, w, h, sub, kids, out };
}

const blockHeight = (boxes: Box[], o: LayoutOptions) => boxes.reduce((s, b) => s + b.sub, 0) + o.gapY * (boxes.length - 1);

/** Places a group of siblings from `top`, each at x (growing right: left edge; growing left: right edge). */
function placeGroup(boxes: Box[], x: number, top: number, side: "right" | "left", o: LayoutOptions): void {
  let t = top;
  for (const b of boxes) {
    place(b, x, t, side, o);
    t += b.sub + o.gapY;
  }
}

function place(b: Box, x: number, top: number, side: "right" | "left", o: LayoutOptions): void {
  const left = side === "right" ? x : x - b.w;
  b.out.x = left;
  b.out.side = side;
  if (b.kids.length === 0) {
    b.out.y = top + b.sub / 2;
    return;
  }
  const block = blockHeight(b.kids, o);
  placeGroup(b.kids, side === "right" ? left + b.w + o.gapX : left - o.gapX, top + (b.sub - block) / 2, side, o);
  b.out.y = (b.kids[0].out.y + b.kids[b.kids.length - 1].out.y) / 2;
}

function collect(b: Box, nodes: LaidOutNode[]): void {
  nodes.push(b.out);
  for (const k of b.kids) collect(k, nodes);
}

export function layoutMindMap(root: MindMapNode, options: Partial<LayoutOptions> = {}): MindMapLayout {
  const o = { ...MINDMAP_LAYOUT_DEFAULTS, ...options };
  const top = measure(root, 1, null, o);
  if (o.balanced && top.kids.length >= 3) {
    const nRight = Math.ceil(top.kids.length / 2);
    const right = top.kids.slice(0, nRight);
    const left = top.kids.slice(nRight);
    const R = blockHeight(right, o);
    const L = blockHeight(left, o);
    top.out.x = 0;
    top.out.y = Math.max(R, L) / 2;
    top.out.side = "right";
    placeGroup(right, top.w + o.gapX, top.out.y - R / 2, "right", o);
    placeGroup(left, -o.gapX, top.out.y - L / 2, "left", o);
  } else {
    place(top, 0, 0, "right", o);
  }

  const nodes: LaidOutNode[] = [];
  collect(top, nodes);
  let minX = Infinity;
  let minY = Infinity;
  let maxX = 0;
  let maxY = 0;
  for (const n of nodes) {
    minX = Math.min(minX, n.x);
    minY = Math.min(minY, n.y - n.h / 2);
    maxX = Math.max(maxX, n.x + n.w);
    maxY = Math.max(maxY, n.y + n.h / 2);
  }
  for (const n of nodes) {
    n.x -= minX;
    n.y -= minY;
  }

  const edges: LayoutEdge[] = [];
  const stack: [Box, Box | null][] = [[top, null]];
  while (stack.length) {
    const [b, parent] = stack.pop()!;
    if (parent) {
      const p = parent.out;
      const c = b.out;
      const leftSide = c.side === "left";
      edges.push({ parentId: p.id, childId: c.id, x1: leftSide ? p.x : p.x + p.w, y1: p.y, x2: leftSide ? c.x + c.w : c.x, y2: c.y });
    }
    for (let i = b.kids.length - 1; i >= 0; i--) stack.push([b.kids[i], b]);
  }
  return { nodes, edges, width: maxX - minX, height: maxY - minY };
}

/** The topmost laid-out node whose box holds the point, edges included. */
export function hitTestNode(layout: MindMapLayout, x: number, y: number): LaidOutNode | null {
  for (let i = layout.nodes.length - 1; i >= 0; i--) {
    const n = layout.nodes[i];
    if (x >= n.x && x <= n.x + n.w && y >= n.y - n.h / 2 && y <= n.y + n.h / 2) return n;
  }
  return null;
}
