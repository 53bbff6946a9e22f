// The contents panel: the book's details, fold-all buttons and the tree of entries that open their pages.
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

function Entries(p: TocPanelProps & { entries: readonly TocEntry[]; prefix: string; nested: boolean }) {
  return (
    <ul className={"toc-list" + (p.nested ? " toc-nested" : "")}>
      {p.entries.map((e, i) => {
        const key = p.prefix + i;
        const folded = p.collapsed.has(key);
        const active = isTocEntryActive(e, p.pageCount, p.page, p.spread);
        return (
          <li key={key} className="toc-item" data-key={key}>
            <div className="toc-line">
              {e.children.length > 0 ? (
                <button
                  type="button"
                  className="toc-fold"
                  title={folded ? "展开子目录" : "折叠子目录"}
                  aria-label={folded ? "展开子目录" : "折叠子目录"}
                  aria-expanded={!folded}
                  onClick={() => p.onFlip(key)}
                >
                  {folded ? "▸" : "▾"}
                </button>
              ) : (
                <span className="toc-fold toc-fold-none" />
              )}
              <button
                type="button"
                className={"toc-title" + (active ? " active" : "")}
                aria-current={active ? "page" : undefined}
                onClick={() => p.onJump(tocJumpPage(e, p.pageCount, p.spread))}
              >
                {e.title}
              </button>
            </div>
            {e.children.length > 0 && !folded && <Entries {...p} entries={e.children} prefix={key + "."} nested />}
          </li>
        );
      })}
    </ul>
  );
}

export function TocPanel(p: TocPanelProps): JSX.Element {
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
      <Entries {...p} entries={p.toc} prefix="" nested={false} />
    </nav>
  );
}
