// The contents panel: the book's details, fold-all buttons and the tree of entries that open their pages.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { countTocBranches, flattenToc, type DocumentMeta, type TocEntry } from "../../formats";
import { isTocEntryActive, tocJumpPage } from "./tocTree";
import "../search/search.css";
import "./toc.css";

export interface TocPanelProps {
  toc: readonly TocEntry[];
  meta: DocumentMeta | null;
  page: number;
  pageCount: number;
  spread: boolean;
  collapsed: ReadonlySet<string>;
  onFlip(key: string): void;
  onExpandAll(): void;
  onCollapseAll(): void;
  onJump(page: number): void;
  onClose(): void;
}

function BookDetails({ meta }: { meta: DocumentMeta }) {
  const has = meta.publisher || meta.isbn || meta.description || (meta.volume !== undefined && meta.volume !== "");
  if (!has) return null;
  return (
    <div className="toc-details">
      {meta.publisher && <div className="toc-row">{`出版社：${meta.publisher}`}</div>}
      {meta.volume !== undefined && meta.volume !== "" && <div className="toc-row">{`卷号：${meta.volume}`}</div>}
      {meta.isbn && <div className="toc-row">{`ISBN：${meta.isbn}`}</div>}
      {meta.direction && <div className="toc-row">{`阅读方向：${meta.direction === "rtl" ? "从右向左（日漫）" : "从左向右"}`}</div>}
      {meta.tags && meta.tags.length > 0 && (
        <div className="toc-tags">
          {meta.tags.map((t, i) => (
            <span key={i} className="chip">
              {t}
            </span>
          ))}
        </div>
      )}
      {meta.description && <div className="toc-desc">{meta.description}</div>}
    </div>
  );
}

/** What every row of the tree reads; a new value re-renders the branches, not the leaves. */
interface TreeView {
  page: number;
  pageCount: number;
  spread: boolean;
  collapsed: ReadonlySet<string>;
  onFlip(key: string): void;
  /** Opens the page of the entry at this path in the tree as it is now. */
  onPick(path: string): void;
}

interface RowProps {
  entry: TocEntry;
  path: string;
  active: boolean;
  folded: boolean;
  view: TreeView;
}

/**
 * A leaf row renders again only when its title, highlight or place changes: a relayout replaces every entry
 * (their pages change) without changing what a row shows, so a book of many chapters is not rendered anew.
 */
const sameRow = (a: RowProps, b: RowProps): boolean =>
  a.path === b.path &&
  a.entry.title === b.entry.title &&
  a.active === b.active &&
  a.folded === b.folded &&
  a.view.onPick === b.view.onPick &&
  (a.entry.children.length === 0 && b.entry.children.length === 0 ? true : a.entry === b.entry && a.view === b.view);

const Row = memo(function Row({ entry: e, path, active, folded, view }: RowProps) {
  return (
    <li className="toc-item" data-key={path}>
      <div className="toc-line">
        {e.children.length > 0 ? (
          <button
            type="button"
            className="toc-fold"
            title={folded ? "展开子目录" : "折叠子目录"}
            aria-label={folded ? "展开子目录" : "折叠子目录"}
            aria-expanded={!folded}
            onClick={() => view.onFlip(path)}
          >
            {folded ? "▸" : "▾"}
          </button>
        ) : (
          <span className="toc-fold toc-fold-none" />
        )}
        <button type="button" className={"toc-title" + (active ? " active" : "")} aria-current={active ? "page" : undefined} onClick={() => view.onPick(path)}>
          {e.title}
        </button>
      </div>
      {e.children.length > 0 && !folded && <Entries entries={e.children} prefix={path + "."} nested view={view} />}
    </li>
  );
}, sameRow);

function Entries({ entries, prefix, nested, view, shown = entries.length }: { entries: readonly TocEntry[]; prefix: string; nested: boolean; view: TreeView; shown?: number }) {
  return (
    <ul className={"toc-list" + (nested ? " toc-nested" : "")}>
      {entries.slice(0, shown).map((e, i) => {
        const key = prefix + i;
        return (
          <Row key={key} entry={e} path={key} active={isTocEntryActive(e, view.pageCount, view.page, view.spread)} folded={view.collapsed.has(key)} view={view} />
        );
      })}
    </ul>
  );
}

/** Rows put into the page per frame: a long contents list appears over a few frames, none of them long. */
export const ROWS_PER_FRAME = 120;

/** How many of `total` rows are in the page: all of a short list, a long one growing frame by frame. */
function useRowsShown(total: number): number {
  const [shown, setShown] = useState(ROWS_PER_FRAME);
  useEffect(() => {
    if (shown >= total) return;
    const id = requestAnimationFrame(() => setShown((n) => n + ROWS_PER_FRAME));
    return () => cancelAnimationFrame(id);
  }, [shown, total]);
  return Math.min(shown, total);
}

/** The entry at a path ("0.1.2") in the tree. */
function entryAt(toc: readonly TocEntry[], path: string): TocEntry | undefined {
  let list = toc;
  let found: TocEntry | undefined;
  for (const i of path.split(".").map(Number)) {
    found = list[i];
    if (!found) return undefined;
    list = found.children;
  }
  return found;
}

export function TocPanel(p: TocPanelProps): JSX.Element {
  const live = useRef(p);
  live.current = p;
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const onPick = useCallback((path: string) => {
    const entry = entryAt(live.current.toc, path);
    if (!entry) return;
    const jump = (page: number) => {
      const { pageCount, spread, onJump } = live.current;
      if (mounted.current) onJump(tocJumpPage({ ...entry, page }, pageCount, spread));
    };
    // an entry picked while its page is still being looked up opens that page once found (the panel goes
    // with the book: a panel gone meanwhile jumps nowhere)
    if (entry.pageLookup) void entry.pageLookup().then(jump);
    else jump(entry.page);
  }, []);
  const { page, pageCount, spread, collapsed, onFlip } = p;
  const view = useMemo<TreeView>(() => ({ page, pageCount, spread, collapsed, onFlip, onPick }), [page, pageCount, spread, collapsed, onFlip, onPick]);
  const shown = useRowsShown(p.toc.length);
  const many = flattenToc(p.toc).length > 1;
  const allFolded = p.collapsed.size > 0 && p.collapsed.size === countTocBranches(p.toc);
  return (
    <nav className="rd-float rd-float-left toc-panel" aria-label="目录">
      <div className="toc-head">
        <span className="toc-heading">目录</span>
        <button type="button" className="toc-close" title="关闭目录" onClick={p.onClose}>
          ×
        </button>
      </div>
      {p.meta && <BookDetails meta={p.meta} />}
      {many && (
        <div className="toc-actions">
          <button type="button" className="btn ghost" disabled={p.collapsed.size === 0} onClick={p.onExpandAll}>
            全部展开
          </button>
          <button type="button" className="btn ghost" disabled={allFolded} onClick={p.onCollapseAll}>
            全部折叠
          </button>
        </div>
      )}
      <Entries entries={p.toc} prefix="" nested={false} view={view} shown={shown} />
    </nav>
  );
}
