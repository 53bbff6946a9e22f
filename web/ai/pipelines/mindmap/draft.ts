// Draft nodes of the map path: what each piece's answer adds, and the merging of similar nodes.

/** The answer for one piece. */
export interface PieceOutline {
  chunkId: string;
  chapterIndex: number;
  coreArguments: string[];
  keyConcepts: string[];
  importantCases: string[];
  /** Only when the piece failed. */
  error?: string;
}

export interface DraftNode {
  id: string;
  label: string;
  level: number;
  children: DraftNode[];
  /** The pieces the node came from. */
  sourceChunkIds: string[];
}

/** Node numbers counted over a whole run, so that ids stay unique within the map. */
export interface DraftIds {
  next: number;
}

const LABEL_MAX = 40;
const ARGUMENTS_PER_PIECE = 3;
const CONCEPTS_PER_ARGUMENT = 5;
const CASES_PER_ARGUMENT = 3;
const MERGED_CHILDREN = 5;
const MERGED_GROUPS = 12;
const SIMILAR = 0.7;

export function clipLabel(text: string, max = LABEL_MAX): string {
  const flat = text.replace(/\s+/g, " ").trim();
  return flat.length > max ? `${flat.slice(0, max)}…` : flat;
}

/** Adds the draft nodes of the outlines that succeeded to `nodes`. */
export function accumulateDraftNodes(nodes: DraftNode[], outlines: readonly PieceOutline[], ids: DraftIds): DraftNode[] {
  const node = (prefix: string, label: string, level: number, chunkId: string, children: DraftNode[] = []): DraftNode => ({
    id: `${prefix}${ids.next++}`,
    label: clipLabel(label),
    level,
    children,
    sourceChunkIds: [chunkId],
  });
  for (const o of outlines) {
    if (o.error !== undefined) continue;
    if (o.coreArguments.length) {
      for (const arg of o.coreArguments.slice(0, ARGUMENTS_PER_PIECE)) {
        const parent = node("n_", arg, 1, o.chunkId);
        parent.children = [
          ...o.keyConcepts.slice(0, CONCEPTS_PER_ARGUMENT).map((c) => node("c_", c, 2, o.chunkId)),
          ...o.importantCases.slice(0, CASES_PER_ARGUMENT).map((c) => node("x_", c, 2, o.chunkId)),
        ];
        nodes.push(parent);
      }
    } else {
      for (const c of o.keyConcepts.slice(0, ARGUMENTS_PER_PIECE)) nodes.push(node("k_", c, 1, o.chunkId));
    }
  }
  return nodes;
}

function pairs(s: string): Set<string> {
  const out = new Set<string>();
  const chars = [...s];
  for (let i = 0; i + 1 < chars.length; i++) out.add(chars[i] + chars[i + 1]);
  return out;
}

/** 1 for equal labels, 0.8 when one holds the other, else the Jaccard index of adjacent character pairs. */
export function labelSimilarity(a: string, b: string): number {
  const x = a.replace(/\s+/g, "");
  const y = b.replace(/\s+/g, "");
  if (!x || !y) return 0;
  if (x === y) return 1;
  if (x.includes(y) || y.includes(x)) return 0.8;
  const px = pairs(x);
  const py = pairs(y);
  let shared = 0;
  for (const p of px) if (py.has(p)) shared++;
  return shared / Math.max(1, px.size + py.size - shared);
}

/** Similar nodes become one first-level node each; at most 12 groups. */
export function mergeSimilarNodes(nodes: readonly DraftNode[]): DraftNode[] {
  const taken = new Array<boolean>(nodes.length).fill(false);
  const groups: DraftNode[] = [];
  for (let i = 0; i < nodes.length && groups.length < MERGED_GROUPS; i++) {
    if (taken[i]) continue;
    taken[i] = true;
    const members = [nodes[i]];
    for (let j = i + 1; j < nodes.length; j++) {
      if (!taken[j] && labelSimilarity(nodes[i].label, nodes[j].label) >= SIMILAR) {
        taken[j] = true;
        members.push(nodes[j]);
      }
    }
    groups.push({
      id: nodes[i].id,
      label: nodes[i].label,
      level: 1,
      children: members.flatMap((m) => m.children).slice(0, MERGED_CHILDREN),
      sourceChunkIds: [...new Set(members.flatMap((m) => m.sourceChunkIds))],
    });
  }
  return groups;
}

const SPLIT_MARKS = /[、，,；;：:/]/;
const SPLIT_PART_MIN = 4;

/** Long labels that list several points become one first-level node per point; a thin map takes children up. */
export function splitLongLabels(nodes: readonly DraftNode[], minFirstLevel: number): DraftNode[] {
  let n = 0;
  const out: DraftNode[] = [];
  for (const node of nodes) {
    const parts = node.label
      .split(SPLIT_MARKS)
      .map((p) => p.trim())
      .filter((p) => p.length >= SPLIT_PART_MIN);
    if (parts.length < 2) {
      out.push(node);
      continue;
    }
    for (const part of parts) out.push({ id: `${node.id}_s${++n}`, label: part, level: 1, children: [], sourceChunkIds: node.sourceChunkIds });
  }
  if (out.length < minFirstLevel) {
    for (const node of nodes) {
      for (const child of node.children.slice(0, 2)) out.push({ ...child, id: `${child.id}_up`, level: 1, children: [] });
    }
  }
  return out;
}
