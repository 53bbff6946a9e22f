// The search panel: a query field, the number of hits, and the first hits as items that jump to their page.
import { useEffect, useRef } from "react";
import { highlightHit, type SearchHit } from "../../formats";
import "../progress/progress.css";
import "./search.css";

/** Hits listed at most (the document returns up to 500). */
export const LISTED_HITS = 100;

export const SCANNED_SEARCH_WARNING = "这是扫描版 PDF，没有文本层，搜索可能搜不到内容。如需全文搜索，建议换成可复制文字的版本。";

export interface SearchPanelProps {
  query: string;
  hits: SearchHit[];
  searching: boolean;
  scanned: boolean;
  onQuery(q: string): void;
  onJump(hit: SearchHit): void;
  /** Enter: the next hit. */
  onNext(): void;
  onClose(): void;
}

function statusLine(p: Pick<SearchPanelProps, "query" | "hits" | "searching">): string {
  if (p.searching) return "搜索中…";
  if (p.query.trim()) return `共 ${p.hits.length} 条结果`;
  return "输入关键词开始搜索";
}

export function SearchPanel(p: SearchPanelProps): JSX.Element {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const q = p.query.trim();
  return (
    <div className="rd-float rd-float-right search-panel" role="dialog" aria-label="全文搜索">
      <div className="bm-head">
        <span className="bm-title">全文搜索</span>
        <button type="button" className="bm-close" title="关闭搜索" onClick={p.onClose}>
          ×
        </button>
      </div>
      <input
        ref={input}
        className="search-input"
        type="search"
        value={p.query}
        placeholder="输入关键词，回车搜索"
        onChange={(e) => p.onQuery(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.nativeEvent.isComposing) p.onNext();
        }}
      />
      <div className="search-status">{statusLine(p)}</div>
      {p.scanned && <div className="search-warn">{SCANNED_SEARCH_WARNING}</div>}
      {p.hits.length > 0 && (
        <ul className="bm-list search-hits">
          {p.hits.slice(0, LISTED_HITS).map((h, i) => (
            <li key={`${h.blockIdx}:${h.start}:${i}`} className="bm-item mark-item c-blue">
              <button type="button" className="bm-jump" title="跳到所在页" onClick={() => p.onJump(h)}>
                <span className="bm-chip" />
                <span className="search-snippet">{highlightHit(h.snippet, q)}</span>
                <span className="bm-page">{`P ${h.page + 1}`}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {!p.searching && q && p.hits.length === 0 && <div className="bm-empty">{`没有找到「${q}」。换个词试试（搜索不区分大小写）。`}</div>}
    </div>
  );
}
