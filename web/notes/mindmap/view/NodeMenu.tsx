// The context menu of one node.
import { MINDMAP_KIND_LABELS } from "../labels";
import type { MindMapNode } from "../types";

export interface NodeMenuActions {
  addChild(id: string): void;
  addSibling(id: string): void;
  rename(id: string): void;
  jump(id: string): void;
  remove(id: string): void;
}

/** The kind label and where the node's content came from. */
export function nodeSourceLine(node: MindMapNode, engine: string): string {
  const kind = MINDMAP_KIND_LABELS[node.kind] ?? node.kind;
  if (engine === "llm") return `${kind} · AI 生成`;
  if (node.confidence !== undefined) return `${kind} · 置信度 ${Math.round(node.confidence * 100)}%`;
  return `${kind} · 本地启发式`;
}

export function NodeMenu(p: { x: number; y: number; node: MindMapNode; isRoot: boolean; engine: string; actions: NodeMenuActions; onClose(): void }) {
  const { node, actions } = p;
  const item = (label: string, run: (id: string) => void, enabled = true, danger = false) => (
    <button
      type="button"
      className={"mm-menu-item" + (danger ? " danger" : "")}
      disabled={!enabled}
      onClick={() => {
        p.onClose();
        run(node.id);
      }}
    >
      {label}
    </button>
  );
  return (
    <div className="mm-menu" role="menu" style={{ left: p.x, top: p.y }} onPointerDown={(e) => e.stopPropagation()} onContextMenu={(e) => e.preventDefault()}>
      <div className="mm-menu-title">{node.text}</div>
      {item("添加子节点", actions.addChild)}
      {item("添加同级节点", actions.addSibling, !p.isRoot)}
      {item("重命名", actions.rename)}
      {item("跳回原文位置", actions.jump, node.ref?.blockIdx !== undefined)}
      <div className="mm-menu-sec">{nodeSourceLine(node, p.engine)}</div>
      {item("删除节点", actions.remove, !p.isRoot, true)}
    </div>
  );
}
