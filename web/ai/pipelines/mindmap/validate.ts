// The quality check of a finished map and the automatic repair of a draft that fails it.
import type { MindMapDoc, MindMapNode } from "../../../notes/mindmap";
import { mergeSimilarNodes, splitLongLabels, type DraftNode } from "./draft";
import { LONG_NODE_CHARS, MINDMAP_LIMITS } from "./limits";

export interface MindMapStats {
  /** Every node below the root. */
  nodes: number;
  /** Node texts longer than 14 characters. */
  long: number;
  firstLevel: string[];
}

export interface MindMapReport {
  passed: boolean;
  ok: boolean;
  issues: string[];
  warnings: string[];
  nodes: number;
  /** Preset branches matched. */
  hits: number;
  /** Share of nodes whose text is too long. */
  tooLong: number;
}

const { MIN_NODES, MAX_NODES, MAX_AUTO_FIX_ROUNDS } = MINDMAP_LIMITS;

function statsOf<T>(top: readonly T[], text: (n: T) => string, children: (n: T) => readonly T[]): MindMapStats {
  const stats: MindMapStats = { nodes: 0, long: 0, firstLevel: top.map(text) };
  const stack = [...top];
  while (stack.length) {
    const node = stack.pop()!;
    stats.nodes++;
    if (text(node).length > LONG_NODE_CHARS) stats.long++;
    stack.push(...children(node));
  }
  return stats;
}

export const draftStats = (nodes: readonly DraftNode[]) => statsOf(nodes, (n) => n.label, (n) => n.children);
export const docStats = (doc: MindMapDoc) => statsOf<MindMapNode>(doc.root.children, (n) => n.text, (n) => n.children);

const squash = (s: string) => s.replace(/\s+/g, "");

export function validateMindMap(stats: MindMapStats, presetRoots: readonly string[]): MindMapReport {
  const { nodes } = stats;
  const issues: string[] = [];
  if (nodes < MIN_NODES) issues.push(`节点数 ${nodes} 低于下限 ${MIN_NODES}`);
  if (nodes > MAX_NODES) issues.push(`节点数 ${nodes} 超过上限 ${MAX_NODES}`);
  const warnings: string[] = [];
  if (stats.firstLevel.length < 3) warnings.push(`一级分支仅 ${stats.firstLevel.length} 个，结构偏简`);
  const firsts = stats.firstLevel.map(squash).filter(Boolean);
  const hits = presetRoots.filter((root) => {
    const r = squash(root);
    return r !== "" && firsts.some((t) => t.includes(r) || r.includes(t));
  }).length;
  if (presetRoots.length && hits < Math.ceil(presetRoots.length / 2)) {
    warnings.push(`一级分支未命中预设维度（${presetRoots.join("、")}），仅命中 ${hits} 个 —— 已按模型输出保留`);
  }
  const tooLong = nodes > 0 ? stats.long / nodes : 0;
  if (tooLong >= 0.3) warnings.push(`超长节点占比 ${Math.round(tooLong * 100)}%，不影响本次交付，可点「重新生成」重试`);
  const passed = issues.length === 0;
  return { passed, ok: passed, issues, warnings, nodes, hits, tooLong };
}

/** Up to two rounds of repair: a thin map has its long labels split, a crowded one its similar nodes merged. */
export function autoRepair(nodes: DraftNode[], presetRoots: readonly string[]): { nodes: DraftNode[]; report: MindMapReport } {
  for (let round = 0; round < MAX_AUTO_FIX_ROUNDS; round++) {
    const report = validateMindMap(draftStats(nodes), presetRoots);
    if (report.passed) break;
    nodes = report.nodes < MIN_NODES ? splitLongLabels(nodes, MIN_NODES) : mergeSimilarNodes(nodes);
  }
  return { nodes, report: validateMindMap(draftStats(nodes), presetRoots) };
}
