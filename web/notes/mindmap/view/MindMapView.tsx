// One book's mind map: pan, zoom, fold, rename, add, move and delete nodes, jump to the book, have the
// map built again and, standalone, export it to files and import a saved map.
import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { BookFullText } from "../../../formats";
import { FilePicker } from "../../../ui/FilePicker";
import { defaultExportIo, exportMindMap, type MindMapExportKind } from "../files/exportMindMap";
import { parseMindMapJson } from "../files/json";
import type { MindMapTheme } from "../files/svg";
import { hitTestNode, layoutMindMap } from "../layout";
import { addChildNode, countNodes, deleteNode, expandToDepth, findNode, findParent, insertChildNode, moveNode, nextNodeId, setAllCollapsed, toggleCollapsed, updateNode } from "../model";
import type { MindMapDoc } from "../types";
import { MindMapCanvas, type NodeDrag } from "./MindMapCanvas";
import { ExportMenu } from "./ExportMenu";
import { NodeMenu } from "./NodeMenu";
import { useMindMapServices } from "./services";
import { useMindMapSource } from "./useMindMapSource";
import { useViewTransform } from "./useViewTransform";
import { MINDMAP_KIND_LABELS, MINDMAP_MESSAGES as M } from "../labels";
import "./mindmap.css";

export interface MindMapViewProps {
  bookId: string;
  title: string;
  full: BookFullText;
  onJump(blockIdx: number): void;
  onClose(): void;
  embed: boolean;
}

export const TOAST_MS = 3200;
/** Pointer travel (|dx| + |dy|) after which a press on a node becomes a drag. */
export const DRAG_THRESHOLD = 4;
const DOUBLE_CLICK_MS = 500;

interface Press {
  id: string;
  sx: number;
  sy: number;
  moved: boolean;
}

function useToast(): [string | null, (text: string) => void] {
  const [toast, setToast] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const show = useCallback((text: string) => {
    setToast(text);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setToast(null), TOAST_MS);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return [toast, show];
}

export function MindMapView(props: MindMapViewProps) {
  // a different book is a different view
  return <MindMapBody key={props.bookId} {...props} />;
}

function MindMapBody(props: MindMapViewProps) {
  const { bookId, title, full, embed } = props;
  const s = useMindMapServices();
  const [toast, showToast] = useToast();
  const src = useMindMapSource({ bookId, title, full, toast: showToast });
  const { doc, setDoc, skeleton, generating, error } = src;
  const layout = useMemo(() => layoutMindMap(doc.root, { balanced: true }), [doc.root]);
  const canvasRef = useRef<HTMLDivElement>(null);
  const view = useViewTransform(canvasRef, layout);
  const { t } = view;

  const [hover, setHover] = useState<string | null>(null);
  const [rename, setRename] = useState<{ id: string; value: string } | null>(null);
  const [menu, setMenu] = useState<{ id: string; x: number; y: number } | null>(null);
  const [drag, setDragState] = useState<NodeDrag | null>(null);
  const dragRef = useRef<NodeDrag | null>(null);
  const setDrag = (d: NodeDrag | null) => {
    dragRef.current = d;
    setDragState(d);
  };
  const [theme, setTheme] = useState<MindMapTheme>("dark");
  const [exportOpen, setExportOpen] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const press = useRef<Press | null>(null);
  const pan = useRef<{ sx: number; sy: number; x: number; y: number } | null>(null);
  // A click can fold a branch and move the node it hit; the second press of a double click at the same
  // spot still means that node.
  const lastClick = useRef<{ id: string; x: number; y: number; at: number } | null>(null);
  const repeatOf = (clientX: number, clientY: number) => {
    const c = lastClick.current;
    return c && performance.now() - c.at < DOUBLE_CLICK_MS && Math.abs(clientX - c.x) + Math.abs(clientY - c.y) <= DRAG_THRESHOLD ? c.id : null;
  };
  const docRef = useRef(doc);
  docRef.current = doc;
  const renameRef = useRef(rename);
  renameRef.current = rename;

  const readinessVersion = s.useAiReadinessVersion();
  const readiness = useMemo(() => s.aiReadiness(), [s, readinessVersion]);
  const nodeCount = countNodes(doc);

  /** Commits the open rename once, whether Enter, leaving the field or a press on the canvas comes first. */
  const commitRename = useCallback(() => {
    const r = renameRef.current;
    if (!r) return;
    renameRef.current = null;
    setRename(null);
    const value = r.value.trim();
    if (!value) {
      showToast(M.blankName);
      return;
    }
    setDoc((d) => updateNode(d, r.id, { text: value }));
  }, [setDoc, showToast]);
  const cancelRename = () => {
    renameRef.current = null;
    setRename(null);
  };
  const startRename = (id: string, value: string) => setRename({ id, value });

  /** Map coordinates of a pointer. */
  const mapPoint = (clientX: number, clientY: number) => {
    const box = canvasRef.current!.getBoundingClientRect();
    return { px: clientX - box.left, py: clientY - box.top, mx: (clientX - box.left - t.x) / t.k, my: (clientY - box.top - t.y) / t.k };
  };

  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    setMenu(null);
    setExportOpen(false);
    commitRename();
    if (e.button !== 0) return;
    const { mx, my } = mapPoint(e.clientX, e.clientY);
    const hitId = repeatOf(e.clientX, e.clientY) ?? hitTestNode(layout, mx, my)?.id;
    if (hitId) {
      press.current = { id: hitId, sx: e.clientX, sy: e.clientY, moved: false };
      e.currentTarget.setPointerCapture?.(e.pointerId);
    } else {
      pan.current = { sx: e.clientX, sy: e.clientY, x: t.x, y: t.y };
      e.currentTarget.setPointerCapture?.(e.pointerId);
    }
  };

  const onPointerMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (pan.current) {
      const p = pan.current;
      view.setT((cur) => ({ ...cur, x: p.x + e.clientX - p.sx, y: p.y + e.clientY - p.sy }));
      return;
    }
    const { mx, my } = mapPoint(e.clientX, e.clientY);
    const hit = hitTestNode(layout, mx, my);
    const p = press.current;
    if (p) {
      if (!p.moved && Math.abs(e.clientX - p.sx) + Math.abs(e.clientY - p.sy) > DRAG_THRESHOLD) p.moved = true;
      if (p.moved) setDrag({ id: p.id, over: hit && hit.id !== p.id ? hit.id : null, active: true });
      return;
    }
    setHover(hit?.id ?? null);
  };

  const endPointer = (cancelled: boolean) => {
    if (pan.current) {
      pan.current = null;
      return;
    }
    const p = press.current;
    press.current = null;
    const d = dragRef.current;
    setDrag(null);
    if (!p || cancelled) return;
    const current = docRef.current;
    if (p.moved) {
      if (!d?.over) return;
      const next = moveNode(current, p.id, d.over);
      if (next === current) showToast(M.cycle);
      else {
        setDoc(next);
        showToast(`已移动到「${findNode(current.root, d.over)?.text ?? ""}」下`);
      }
      return;
    }
    const node = findNode(current.root, p.id);
    if (!node) return;
    lastClick.current = { id: p.id, x: p.sx, y: p.sy, at: performance.now() };
    if (node.children.length) setDoc(toggleCollapsed(current, p.id));
    else showToast(node.note ?? `${MINDMAP_KIND_LABELS[node.kind] ?? node.kind}：${node.text}`);
  };

  const onDoubleClick = (e: React.MouseEvent) => {
    const { mx, my } = mapPoint(e.clientX, e.clientY);
    const id = repeatOf(e.clientX, e.clientY) ?? hitTestNode(layout, mx, my)?.id;
    const node = id ? findNode(docRef.current.root, id) : null;
    if (node) startRename(node.id, node.text);
  };

  const onContextMenu = (e: React.MouseEvent) => {
    e.preventDefault();
    const { px, py, mx, my } = mapPoint(e.clientX, e.clientY);
    const hit = hitTestNode(layout, mx, my);
    setMenu(hit ? { id: hit.id, x: px, y: py } : null);
  };

  const addChildTo = (id: string) => {
    const newId = nextNodeId(doc.root);
    setDoc(addChildNode(doc, id, "新节点"));
    startRename(newId, "新节点");
  };

  const menuActions = {
    addChild: addChildTo,
    addSibling: (id: string) => {
      const parent = findParent(doc.root, id);
      if (!parent) return;
      const newId = nextNodeId(doc.root);
      setDoc(insertChildNode(doc, parent.id, parent.children.findIndex((c) => c.id === id) + 1, "新节点"));
      startRename(newId, "新节点");
    },
    rename: (id: string) => startRename(id, findNode(doc.root, id)?.text ?? ""),
    jump: (id: string) => {
      const at = findNode(doc.root, id)?.ref?.blockIdx;
      if (at === undefined) showToast(M.noRef);
      else props.onJump(at);
    },
    remove: (id: string) => {
      if (id === doc.root.id) {
        showToast(M.rootDelete);
        return;
      }
      const text = findNode(doc.root, id)?.text ?? "";
      setDoc(deleteNode(doc, id));
      showToast(`已删除「${text}」（可用「重新生成」还原自动节点）`);
    },
  };

  const runExport = (kind: MindMapExportKind) => {
    setExportOpen(false);
    void exportMindMap(kind, doc, layout, title, theme, defaultExportIo(setBusy, showToast));
  };

  const onImportFile = async (file: File) => {
    const parsed = parseMindMapJson(await file.text());
    if (!parsed) {
      showToast(M.badImport);
      return;
    }
    setDoc(parsed);
    showToast(`已导入 ${countNodes(parsed)} 个节点`);
  };

  const renamed = rename ? layout.nodes.find((n) => n.id === rename.id) : undefined;
  const menuNode = menu ? findNode(doc.root, menu.id) : null;
  const sourceLabel = skeleton ? "目录骨架" : doc.engine === "llm" ? "AI 深度图" : "本地结构";
  const auto = useMemo(() => {
    let n = 0;
    const stack = [doc.root];
    while (stack.length) {
      const node = stack.pop()!;
      if (node.kind !== "custom") n++;
      stack.push(...node.children);
    }
    return n;
  }, [doc.root]);
  const regenerate = () => void src.generate();
  const persona = s.persona(src.bookType.cat);
  const Picker = s.BookTypePicker;

  return (
    <div className={"mm-view" + (embed ? " mm-embed" : "")} data-testid="mindmap-view">
      {!embed && (
        <>
          <div className="mm-head">
            <h2>《{title}》思维导图</h2>
            <span className="mm-stats">
              {nodeCount} 个节点（自动 {auto} · 手动 {nodeCount - auto}）· 可见 {layout.nodes.length} · 当前缩放 {Math.round(t.k * 100)}%
            </span>
            <span className="mm-head-gap" />
            <button type="button" className="mm-btn" title="重新用大模型生成" disabled={generating} onClick={regenerate}>
              {generating ? "生成中…" : "重新生成"}
            </button>
            <ExportMenu
              open={exportOpen}
              theme={theme}
              onToggle={() => setExportOpen((o) => !o)}
              onExport={runExport}
              onImport={() => {
                setExportOpen(false);
                fileRef.current?.click();
              }}
              onTheme={setTheme}
            />
            <button type="button" className="mm-btn mm-close" title="关闭" onClick={props.onClose}>
              ✕
            </button>
            <FilePicker ref={fileRef} className="mm-file" accept=".json,application/json" onFile={(f) => void onImportFile(f)} />
          </div>
          <div className="mm-toolbar">
            {readiness.ready ? (
              <>
                <button type="button" className={"mm-btn" + (generating ? " on" : "")} title="把整本书喂给 AI 通读，生成真实脑图" disabled={generating} onClick={regenerate}>
                  {generating ? "AI 生成中…" : `AI 生成脑图（${persona}）`}
                </button>
                <Picker tag={src.bookType.tag} auto={src.bookType.auto} onChange={src.bookType.setTag} compact />
              </>
            ) : (
              <span className="mm-hint">AI 不可用：{readiness.reason}</span>
            )}
            <button type="button" className="mm-btn" onClick={() => setDoc(setAllCollapsed(doc, false))}>
              全部展开
            </button>
            <button type="button" className="mm-btn" onClick={() => setDoc(setAllCollapsed(doc, true))}>
              全部折叠
            </button>
            <button type="button" className="mm-btn" onClick={() => setDoc(expandToDepth(doc, 3))}>
              展开到 3 层
            </button>
            <span className="mm-sep" />
            <button type="button" className="mm-btn" title="缩小" onClick={view.zoomOut}>
              −
            </button>
            <button type="button" className="mm-btn" title="放大" onClick={view.zoomIn}>
              ＋
            </button>
            <button type="button" className="mm-btn" onClick={view.fit}>
              适应窗口
            </button>
            <button type="button" className="mm-btn" onClick={view.home}>
              100%
            </button>
            <span className="mm-hint">点击展开 · 双击改名 · 滚轮缩放</span>
          </div>
        </>
      )}
      {nodeCount > 1 && (
        <div className="mm-view-meta">
          <span>{sourceLabel}</span>
          <span>·</span>
          <span>{nodeCount} 个节点</span>
          {doc.generatedAt > 0 && (
            <>
              <span>·</span>
              <span>{new Date(doc.generatedAt).toLocaleTimeString("zh-CN", { hour: "2-digit", minute: "2-digit" })} 生成</span>
            </>
          )}
          <button type="button" className="mm-view-refresh" disabled={generating} onClick={regenerate}>
            {generating ? "生成中…" : "重新生成"}
          </button>
        </div>
      )}
      {skeleton && <div className="mm-skel-note">{M.skeletonNote}</div>}
      <div
        ref={canvasRef}
        className="mm-canvas"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={() => endPointer(false)}
        onPointerCancel={() => endPointer(true)}
        onPointerLeave={() => !press.current && setHover(null)}
        onDoubleClick={onDoubleClick}
        onContextMenu={onContextMenu}
      >
        <MindMapCanvas layout={layout} t={t} hover={hover} drag={drag} />
        {busy && <div className="mm-busy">{busy}</div>}
        {generating && <div className="mm-busy">AI 生成中…</div>}
        {toast && <div className="mm-toast">{toast}</div>}
        {error && <div className="mm-toast mm-error">{error}</div>}
        {rename && renamed && (
          <input
            className="mm-edit"
            autoFocus
            value={rename.value}
            style={{
              left: renamed.x * t.k + t.x,
              top: (renamed.y - renamed.h / 2) * t.k + t.y,
              width: Math.max(90, renamed.w * t.k),
              height: Math.max(26, renamed.h * t.k),
            }}
            data-own-escape=""
            onPointerDown={(e) => e.stopPropagation()}
            onChange={(e) => {
              const next = { id: rename.id, value: e.target.value };
              renameRef.current = next;
              setRename(next);
            }}
            onKeyDown={(e) => {
              if (e.key === "Enter") commitRename();
              else if (e.key === "Escape") {
                e.stopPropagation();
                cancelRename();
              }
            }}
            onBlur={commitRename}
          />
        )}
        {menu && menuNode && (
          <NodeMenu
            x={menu.x}
            y={menu.y}
            node={menuNode}
            isRoot={menuNode.id === doc.root.id}
            engine={doc.engine}
            actions={menuActions}
            onClose={() => setMenu(null)}
          />
        )}
        {layout.nodes.length <= 1 && (
          <EmptyPanel generating={generating} error={error} full={full} onGenerate={regenerate} onAddBranch={() => addChildTo(doc.root.id)} />
        )}
        {embed && (
          <div className="mm-mini" onPointerDown={(e) => e.stopPropagation()}>
            <button type="button" title="重新生成" className={generating ? "on" : ""} disabled={generating} onClick={regenerate}>
              ⟳
            </button>
            <button type="button" title="全部展开" onClick={() => setDoc(setAllCollapsed(doc, false))}>
              ⊞
            </button>
            <button type="button" title="全部折叠" onClick={() => setDoc(setAllCollapsed(doc, true))}>
              ⊟
            </button>
            <button type="button" title="适应窗口" onClick={view.fit}>
              ⤢
            </button>
            <button type="button" title="缩小" onClick={view.zoomOut}>
              −
            </button>
            <button type="button" title="放大" onClick={view.zoomIn}>
              ＋
            </button>
            <button type="button" title="100%" onClick={view.home}>
              ⦿
            </button>
          </div>
        )}
      </div>
      {!embed && (
        <p className="mm-note">
          导图可由<b>本地启发式算法</b>（不联网）或 <b>AI 通读全书</b>
          （需开启联网模型）生成。 节点可自由增删改，导出 JSON 后可再次导入；AI 生成的节点在右键菜单里标为「AI 生成」。
        </p>
      )}
    </div>
  );
}

function EmptyPanel(p: { generating: boolean; error: string | null; full: BookFullText; onGenerate(): void; onAddBranch(): void }) {
  const chapters = p.full.chapters.slice(0, 24);
  return (
    <div className="mm-empty mm-empty-rich" onPointerDown={(e) => e.stopPropagation()}>
      <h3>{p.generating ? "正在尝试从目录构建基础结构…" : p.error ? "AI 生成失败" : "这本书没有可提取的目录结构"}</h3>
      <p>{p.generating ? M.generatingLine : p.error ? p.error : M.emptyLine}</p>
      {chapters.length > 0 && (
        <ol className="mm-outline">
          {chapters.map((c, i) => (
            <li key={i}>{c.title.trim() || `第 ${i + 1} 节`}</li>
          ))}
        </ol>
      )}
      <div className="mm-empty-actions">
        <button type="button" className="mm-btn" disabled={p.generating} onClick={p.onGenerate}>
          {p.generating ? "生成中…" : "用 AI 重新生成"}
        </button>
        <button type="button" className="mm-btn" disabled={p.generating} onClick={p.onAddBranch}>
          手动添加分支
        </button>
      </div>
    </div>
  );
}

export type { MindMapDoc };
