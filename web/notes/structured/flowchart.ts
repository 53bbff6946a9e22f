// The flowchart subset of Mermaid that models write, and its layered left-to-right layout as SVG.
import { SYSTEM_FONT_STACK } from "./brandStrip";
import { escapeSvg, estimateTextWidth, num, wrapSvgText } from "./svgText";

export interface FlowNode {
  id: string;
  label: string;
}

export interface FlowEdge {
  from: string;
  to: string;
  label?: string;
}

export interface FlowGraph {
  nodes: FlowNode[];
  edges: FlowEdge[];
}

export interface FlowTheme {
  nodeBg: string;
  border: string;
  ink: string;
  edge: string;
}

export const FLOW_THEME: FlowTheme = { nodeBg: "#f7f5f2", border: "#ddd8d2", ink: "#1f1d1b", edge: "#b9b3ab" };

const SKIPPED = /^(?:subgraph|end|style|classDef|class|linkStyle|click|direction|accTitle|accDescr)\b/;
const ARROWS = /(-\.->|--->|-->|---|==>)/;
const ID = /^([A-Za-z0-9_\u3400-\u4DBF\u4E00-\u9FFF]+)\s*/;
// Longer delimiters first, so (( )) is not read as ( ).
const SHAPES: [string, string][] = [
  ["((", "))"],
  ["([", "])"],
  ["[[", "]]"],
  ["[(", ")]"],
  ["{{", "}}"],
  ["[", "]"],
  ["(", ")"],
  ["{", "}"],
  [">", "]"],
];

/** Quotes and backticks around the label gone, <br> as a space, white space collapsed. */
export function cleanFlowLabel(label: string): string {
  let t = String(label ?? "").trim();
  for (;;) {
    const m = /^(["'`])([\s\S]*)\1$/.exec(t);
    if (!m) break;
    t = m[2].trim();
  }
  return t.replace(/<br\s*\/?>/gi, " ").replace(/\s+/g, " ").trim();
}

/** A node text: its id and, when a shape holds one, its label (`shaped` false when the label is the id). */
export function parseFlowNode(text: string): { id: string; label: string; shaped: boolean } | null {
  const m = ID.exec(text.trim());
  if (!m) return null;
  const id = m[1];
  const rest = text.trim().slice(m[0].length).replace(/;+$/, "").trim();
  for (const [open, close] of SHAPES) {
    if (rest.length >= open.length + close.length && rest.startsWith(open) && rest.endsWith(close)) {
      const label = cleanFlowLabel(rest.slice(open.length, rest.length - close.length));
      return label ? { id, label, shaped: true } : { id, label: id, shaped: false };
    }
  }
  return { id, label: id, shaped: false };
}

/** The flowchart of a text (code fences allowed), or null without a flowchart/graph header or nodes. */
export function parseMermaidFlowchart(text: string): FlowGraph | null {
  const lines = String(text ?? "")
    .replace(/```\s*(?:mermaid)?/gi, "")
    .split(/\r?\n/)
    .map((l) => l.trim());
  const header = lines.findIndex((l) => /^(?:flowchart|graph)\b/i.test(l));
  if (header < 0) return null;
  const nodes = new Map<string, FlowNode & { shaped: boolean }>();
  const edges: FlowEdge[] = [];
  const see = (n: { id: string; label: string; shaped: boolean }) => {
    const known = nodes.get(n.id);
    if (!known) nodes.set(n.id, { ...n });
    else if (!known.shaped && n.shaped) Object.assign(known, { label: n.label, shaped: true });
  };
  for (const raw of lines.slice(header + 1)) {
    if (!raw || raw.startsWith("%%") || SKIPPED.test(raw)) continue;
    const line = raw.replace(/:::[\w-]+/g, "");
    let previous: string | null = null;
    // split with the arrow captured: node texts at even places, arrows at odd ones
    line.split(ARROWS).forEach((piece, k) => {
      if (k % 2 === 1) return;
      let nodeText = piece.trim();
      let edgeLabel: string | undefined;
      const labelled = /^\|([^|]*)\|\s*/.exec(nodeText);
      if (labelled) {
        edgeLabel = cleanFlowLabel(labelled[1]) || undefined;
        nodeText = nodeText.slice(labelled[0].length);
      }
      const node = nodeText ? parseFlowNode(nodeText) : null;
      if (!node) return;
      see(node);
      if (previous !== null && previous !== node.id) edges.push(edgeLabel ? { from: previous, to: node.id, label: edgeLabel } : { from: previous, to: node.id });
      previous = node.id;
    });
  }
  if (!nodes.size) return null;
  return { nodes: [...nodes.values()].map(({ id, label }) => ({ id, label })), edges };
}

export const FLOW_LAYER_STEPS = 4000;

/** Each node's layer: roots at 0, each target one past its furthest source (bounded, so cycles end). */
export function flowLayers(graph: FlowGraph): Map<string, number> {
  const layer = new Map<string, number>();
  const targets = new Set(graph.edges.map((e) => e.to));
  let roots = graph.nodes.filter((n) => !targets.has(n.id)).map((n) => n.id);
  if (!roots.length && graph.nodes.length) roots = [graph.nodes[0].id];
  const out = new Map<string, string[]>();
  for (const e of graph.edges) out.set(e.from, [...(out.get(e.from) ?? []), e.to]);
  const queue = [...roots];
  roots.forEach((r) => layer.set(r, 0));
  let steps = 0;
  while (queue.length && steps < FLOW_LAYER_STEPS) {
    const from = queue.shift()!;
    for (const to of out.get(from) ?? []) {
      if (++steps > FLOW_LAYER_STEPS) break;
      const next = layer.get(from)! + 1;
      if ((layer.get(to) ?? -1) < next) {
        layer.set(to, next);
        queue.push(to);
      }
    }
  }
  for (const n of graph.nodes) if (!layer.has(n.id)) layer.set(n.id, 0);
  return layer;
}

export interface FlowchartOptions {
  theme?: Partial<FlowTheme>;
  maxNodeW?: number;
  /** the fragment without its outer svg element, for a card's "flow" block */
  bare?: boolean;
}

const NODE_H = 34;
const COLUMN_GAP = 54;
const NODE_GAP = 14;
const LABEL_SIZE = 12.5;

interface Placed {
  node: FlowNode;
  lines: string[];
  x: number;
  y: number;
  w: number;
}

export function renderFlowchartSvg(graph: FlowGraph, options: FlowchartOptions = {}): { svg: string; width: number; height: number } {
  const theme = { ...FLOW_THEME, ...options.theme };
  const maxNodeW = options.maxNodeW ?? 168;
  const layer = flowLayers(graph);
  const columns = [...new Set(graph.nodes.map((n) => layer.get(n.id)!))].sort((a, b) => a - b);
  const sized = graph.nodes.map((node) => {
    const lines = wrapSvgText(node.label || node.id, LABEL_SIZE, maxNodeW - 24).slice(0, 3);
    const widest = Math.max(...lines.map((l) => estimateTextWidth(l, LABEL_SIZE)));
    return { node, lines, w: Math.max(48, Math.min(maxNodeW, widest + 24)) };
  });
  const byColumn = columns.map((c) => sized.filter((s) => layer.get(s.node.id) === c));
  const colW = byColumn.map((col) => Math.max(...col.map((s) => s.w)));
  const colH = byColumn.map((col) => col.length * NODE_H + (col.length - 1) * NODE_GAP);
  const tallest = Math.max(0, ...colH);
  const placed = new Map<string, Placed>();
  let x = 0;
  byColumn.forEach((col, i) => {
    let y = (tallest - colH[i]) / 2;
    for (const s of col) {
      placed.set(s.node.id, { ...s, x: x + (colW[i] - s.w) / 2, y });
      y += NODE_H + NODE_GAP;
    }
    x += colW[i] + COLUMN_GAP;
  });
  const width = Math.max(1, Math.ceil(colW.reduce((a, b) => a + b, 0) + COLUMN_GAP * Math.max(0, colW.length - 1)));
  const height = Math.max(1, Math.ceil(tallest));

  const parts: string[] = [
    `<defs><marker id="flow-arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="6" markerHeight="6" orient="auto">` +
      `<path d="M0,0 L10,5 L0,10 z" fill="${escapeSvg(theme.edge)}"/></marker></defs>`,
  ];
  for (const e of graph.edges) {
    const a = placed.get(e.from);
    const b = placed.get(e.to);
    if (!a || !b) continue;
    const [x1, y1, x2, y2] = [a.x + a.w, a.y + NODE_H / 2, b.x, b.y + NODE_H / 2];
    const dx = Math.max(16, 0.45 * Math.abs(x2 - x1));
    parts.push(
      `<path d="M${num(x1)},${num(y1)} C${num(x1 + dx)},${num(y1)} ${num(x2 - dx)},${num(y2)} ${num(x2)},${num(y2)}" fill="none" stroke="${escapeSvg(theme.edge)}" stroke-width="1.4" marker-end="url(#flow-arrow)"/>`,
    );
    if (e.label)
      parts.push(`<text x="${num((x1 + x2) / 2)}" y="${num(y1 - 5)}" text-anchor="middle" font-size="10.5" fill="${escapeSvg(theme.edge)}">${escapeSvg(e.label)}</text>`);
  }
  for (const p of placed.values()) {
    parts.push(`<rect x="${num(p.x)}" y="${num(p.y)}" width="${num(p.w)}" height="${NODE_H}" rx="8" fill="${escapeSvg(theme.nodeBg)}" stroke="${escapeSvg(theme.border)}" stroke-width="1"/>`);
    const first = p.y + NODE_H / 2 - (p.lines.length - 1) * 7.5 + LABEL_SIZE * 0.34;
    p.lines.forEach((l, i) =>
      parts.push(`<text x="${num(p.x + p.w / 2)}" y="${num(first + 15 * i)}" text-anchor="middle" font-size="${LABEL_SIZE}" fill="${escapeSvg(theme.ink)}">${escapeSvg(l)}</text>`),
    );
  }
  const body = parts.join("\n");
  if (options.bare) return { svg: body, width, height };
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" font-family="${SYSTEM_FONT_STACK}">\n${body}\n</svg>`;
  return { svg, width, height };
}
