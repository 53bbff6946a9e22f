// The map's own file: JSON that is written whole and read back with every field checked.
import { nextNodeId, walkNodes } from "../model";
import type { MindMapDoc, MindMapNode } from "../types";

export const MINDMAP_FORMAT = "quillmar-mindmap";
/** Deeper files are refused: every walk over the tree, the view's included, stays far from the stack's end. */
export const MAX_IMPORT_DEPTH = 500;

/** Nodes with their fields in a fixed order; absent fields have no key. */
function nodeForFile(node: MindMapNode): Record<string, unknown> {
  const out: Record<string, unknown> = { id: node.id, text: node.text, kind: node.kind, children: node.children.map(nodeForFile) };
  if (node.note !== undefined) out.note = node.note;
  if (node.collapsed !== undefined) out.collapsed = node.collapsed;
  if (node.ref !== undefined) out.ref = node.ref;
  if (node.confidence !== undefined) out.confidence = node.confidence;
  return out;
}

export function mindMapToJson(doc: MindMapDoc): string {
  const file = { format: MINDMAP_FORMAT, version: 1, title: doc.title, engine: doc.engine, generatedAt: doc.generatedAt, root: nodeForFile(doc.root) };
  return JSON.stringify(file, null, 2);
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * One node read from a file: id, text and children are required; optional fields of the wrong type are
 * dropped, so nothing but strings, numbers and booleans reaches the view. Null when the node is broken.
 */
function readNode(value: unknown, depth: number): MindMapNode | null {
  if (depth > MAX_IMPORT_DEPTH || !isObject(value)) return null;
  const { id, text, children, kind, note, collapsed, ref, confidence } = value;
  if (typeof id !== "string" || typeof text !== "string" || !Array.isArray(children)) return null;
  const kids: MindMapNode[] = [];
  for (const c of children) {
    const child = readNode(c, depth + 1);
    if (!child) return null;
    kids.push(child);
  }
  const node: MindMapNode = { id, text, kind: typeof kind === "string" ? kind : depth === 1 ? "root" : "concept", children: kids };
  if (typeof note === "string") node.note = note;
  if (typeof collapsed === "boolean") node.collapsed = collapsed;
  if (isObject(ref)) {
    const r: MindMapNode["ref"] = {};
    if (typeof ref.blockIdx === "number" && Number.isInteger(ref.blockIdx) && ref.blockIdx >= 0) r.blockIdx = ref.blockIdx;
    if (typeof ref.chapter === "string") r.chapter = ref.chapter;
    if (Object.keys(r).length) node.ref = r;
  }
  if (typeof confidence === "number" && Number.isFinite(confidence)) node.confidence = confidence;
  return node;
}

/** Later nodes that repeat an earlier id get a fresh one, so edits and the view's keys stay unambiguous. */
function renumberDuplicates(root: MindMapNode): void {
  const seen = new Set<string>();
  const repeats: MindMapNode[] = [];
  walkNodes(root, (node) => {
    if (seen.has(node.id)) repeats.push(node);
    seen.add(node.id);
  });
  for (const node of repeats) node.id = nextNodeId(root);
}

/** The map in a JSON file, or null for anything that is not one; never throws. */
export function parseMindMapJson(text: string, now = Date.now()): MindMapDoc | null {
  try {
    const file: unknown = JSON.parse(text);
    if (!isObject(file) || file.format !== MINDMAP_FORMAT || !isObject(file.root) || typeof file.root.text !== "string") return null;
    const root = readNode(file.root, 1);
    if (!root) return null;
    renumberDuplicates(root);
    const title = typeof file.title === "string" && file.title !== "" ? file.title : root.text;
    const at = typeof file.generatedAt === "number" && Number.isFinite(file.generatedAt) && file.generatedAt !== 0 ? file.generatedAt : now;
    return { title, engine: "manual", generatedAt: at, root };
  } catch {
    return null;
  }
}
