// The bookmarks side panel: add the current page, jump to a bookmark, delete one.
import type { Bookmark } from "../../store";
import "./progress.css";

const timeFormat = new Intl.DateTimeFormat("zh-CN", { month: "numeric", day: "numeric", hour: "2-digit", minute: "2-digit" });

/** A bookmark's creation time as the panel shows it ("" for a time that is not a date). */
export function bookmarkTime(ms: number): string {
  return Number.isFinite(ms) ? timeFormat.format(ms) : "";
}

export interface BookmarksPanelProps {
  bookmarks: Bookmark[];
  page: number;
  pageOf(b: Bookmark): number;
  onAdd(): void;
  onJump(b: Bookmark): void;
  onDelete(id: string): void;
  onClose(): void;
}

export function BookmarksPanel(p: BookmarksPanelProps): JSX.Element {
  return (
    <div className="bm-panel">
      <div className="bm-head">
        <span className="bm-title">{`书签 · ${p.bookmarks.length}`}</span>
        <button type="button" className="bm-close" title="关闭书签" onClick={p.onClose}>
          ×
        </button>
      </div>
      <button type="button" className="bm-add" onClick={p.onAdd}>
        {`+ 添加当前页（第 ${p.page + 1} 页）`}
      </button>
      {p.bookmarks.length === 0 ? (
        <div className="bm-empty">还没有书签。</div>
      ) : (
        <ul className="bm-list">
          {p.bookmarks.map((b) => (
            <li key={b.id} className="bm-item mark-item c-yellow">
              <button type="button" className="bm-jump" title="跳到书签所在页" onClick={() => p.onJump(b)}>
                <span className="bm-chip" />
                <span className="bm-label">{b.label}</span>
                <span className="bm-page">{`P ${p.pageOf(b) + 1}`}</span>
              </button>
              <div className="bm-ops">
                <span className="bm-time">{bookmarkTime(b.createdAt)}</span>
                <button type="button" className="bm-delete" onClick={() => p.onDelete(b.id)}>
                  删除
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
