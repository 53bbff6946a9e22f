// Queries and edits of a mind map. Edits never change their input: they copy the path from the root to
// the changed node and share every untouched subtree; when nothing changes they return the input itself.
import type { MindMapDoc, MindMapNode, MindMapRef } from "./types";

export const NEW_NODE_TEXT = "新节点";

/** The path from the root to the first node (pre-order) with the id, or null. */
function pathTo(root: MindMapNode, id: string): MindMapNode[] | null {
  const stack: { node: MindMapNode; path: MindMapNode[] }[] = [{ node: root, path: [root] }];
  while (stack.length) {
    const { node, path } = stack.pop()!;
    if (node.id === id) return path;
    for (let i = node.children.length - 1; i >= 0; i--) stack.push({ node: node.children[i], path: [...path, node.children[i]] });
  }
  return null;
}

/** Every node in pre-order. */
export function walkNodes(root: MindMapNode, visit: (node: MindMapNode, depth: number) => void): void {
  const stack: [MindMapNode, number][] = [[root, 1]];
  while (stack.length) {
    const [node, depth] = stack.pop()!;
    visit(node, depth);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push([node.children[i], depth + 1]);
  }
}

export function findNode(root: MindMapNode, id: string): MindMapNode | null {
  const path = pathTo(root, id);
  return path ? path[path.length - 1] : null;
}

export function findParent(root: MindMapNode, id: string): MindMapNode | null {
  const path = pathTo(root, id);
  return path && path.length > 1 ? path[path.length - 2] : null;
}

export function countNodes(doc: MindMapDoc): number {
  let n = 0;
  walkNodes(doc.root, () => n++);
  return n;
}

/** "n" + one more than the largest number among the ids of the form "n<digits>". */
export function nextNodeId(root: MindMapNode): string {
  let max = 0;
  walkNodes(root, (node) => {
    const m = /^n(\d+)$/.exec(node.id);
    if (m) max = Math.max(max, Number(m[1]));
  });
  return `n${max + 1}`;
}

function newNode(root: MindMapNode, text: string, kind: string, ref?: MindMapRef): MindMapNode {
  const node: MindMapNode = { id: nextNodeId(root), text: text.trim() || NEW_NODE_TEXT, kind, children: [] };
  if (ref !== undefined) node.ref = ref;
  return node;
}

/** Puts `changed` in place of the last node of `path` and copies its ancestors; returns the new root. */
function replaceAlong(path: MindMapNode[], changed: MindMapNode): MindMapNode {
  let child = changed;
  for (let i = path.length - 2; i >= 0; i--) {
    const parent = path[i];
    const at = parent.children.indexOf(path[i + 1]);
    const children = parent.children.slice();
    children[at] = child;
    child = { ...parent, children };
  }
  return child;
}

const edited = (doc: MindMapDoc, root: MindMapNode): MindMapDoc => ({ ...doc, engine: "manual", root });
const folded = (doc: MindMapDoc, root: MindMapNode): MindMapDoc => (root === doc.root ? doc : { ...doc, root });

function insertAt(doc: MindMapDoc, parentId: string, index: number, text: string, kind: string, ref?: MindMapRef): MindMapDoc {
  const path = pathTo(doc.root, parentId);
  if (!path) return doc;
  const parent = path[path.length - 1];
  const children = parent.children.slice();
  const at = index < 0 ? children.length : Math.min(index, children.length);
  children.splice(at, 0, newNode(doc.root, text, kind, ref));
  return edited(doc, replaceAlong(path, { ...parent, collapsed: false, children }));
}

export function addChildNode(doc: MindMapDoc, parentId: string, text: string, kind = "custom", ref?: MindMapRef): MindMapDoc {
  return insertAt(doc, parentId, -1, text, kind, ref);
}

export function insertChildNode(doc: MindMapDoc, parentId: string, index: number, text: string, kind = "custom"): MindMapDoc {
  return insertAt(doc, parentId, Math.max(0, index), text, kind);
}

export interface NodePatch {
  text?: string;
  note?: string;
  collapsed?: boolean;
}

export function updateNode(doc: MindMapDoc, id: string, patch: NodePatch): MindMapDoc {
  const path = pathTo(doc.root, id);
  if (!path) return doc;
  const node = { ...path[path.length - 1] };
  if (patch.text !== undefined) node.text = patch.text;
  if (patch.note !== undefined) node.note = patch.note;
  if (patch.collapsed !== undefined) node.collapsed = patch.collapsed;
  return edited(doc, replaceAlong(path, node));
}

export function toggleCollapsed(doc: MindMapDoc, id: string): MindMapDoc {
  const path = pathTo(doc.root, id);
  const node = path?.[path.length - 1];
  if (!path || !node || node.children.length === 0) return doc;
  return folded(doc, replaceAlong(path, { ...node, collapsed: !node.collapsed }));
}

/** Rebuilds the fold state of every node, sharing nodes whose state is already right. */
function refold(node: MindMapNode, depth: number, want: (depth: number) => boolean): MindMapNode {
  if (node.children.length === 0) {
    if (!("collapsed" in node)) return node;
    const { collapsed: _gone, ...leaf } = node;
    return leaf;
  }
  let changed = false;
  const children = node.children.map((c) => {
    const next = refold(c, depth + 1, want);
    if (next !== c) changed = true;
    return next;
  });
  const collapsed = want(depth);
  if (!changed && node.collapsed === collapsed) return node;
  return { ...node, collapsed, children: changed ? children : node.children };
}

export function setAllCollapsed(doc: MindMapDoc, collapsed: boolean): MindMapDoc {
  return folded(doc, refold(doc.root, 1, () => collapsed));
}

/** Nodes with children at depth d (the root is 1) get collapsed = d ≥ depth. */
export function expandToDepth(doc: MindMapDoc, depth: number): MindMapDoc {
  return folded(doc, refold(doc.root, 1, (d) => d >= depth));
}

export function deleteNode(doc: MindMapDoc, id: string): MindMapDoc {
  if (id === doc.root.id) return doc;
  const path = pathTo(doc.root, id);
  if (!path || path.length < 2) return doc;
  const parent = path[path.length - 2];
  const children = parent.children.filter((c) => c !== path[path.length - 1]);
  return edited(doc, replaceAlong(path.slice(0, -1), { ...parent, children }));
}

/** Moves a node with its subtree under another node at index (−1: last); refuses anything that breaks the tree. */
export function moveNode(doc: MindMapDoc, id: string, newParentId: string, index = -1): MindMapDoc {
  if (id === doc.root.id || id === newParentId) return doc;
  const path = pathTo(doc.root, id);
  if (!path || path.length < 2) return doc;
  const node = path[path.length - 1];
  if (findNode(node, newParentId)) return doc;
  const target = pathTo(doc.root, newParentId);
  if (!target) return doc;
  const oldParent = path[path.length - 2];
  const place = (list: MindMapNode[]) => {
    const at = index < 0 ? list.length : Math.min(index, list.length);
    list.splice(at, 0, node);
    return list;
  };
  const without = oldParent.children.filter((c) => c !== node);
  if (target[target.length - 1] === oldParent) {
    return edited(doc, replaceAlong(path.slice(0, -1), { ...oldParent, children: place(without) }));
  }
  const removed = replaceAlong(path.slice(0, -1), { ...oldParent, children: without });
  const newPath = pathTo(removed, newParentId)!;
  const parent = newPath[newPath.length - 1];
  return edited(doc, replaceAlong(newPath, { ...parent, collapsed: false, children: place(parent.children.slice()) }));
}
