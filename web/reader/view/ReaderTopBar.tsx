// The reader's top bar: back, the panel toggles, the title block and the actions.
import { Icon } from "../../ui/Icon";

export interface ReaderTopBarProps {
  title: string;
  subtitle: string;
  bookmarkCount: number;
  bookmarksOpen: boolean;
  onBack(): void;
  onToggleBookmarks(): void;
}

export function ReaderTopBar(p: ReaderTopBarProps) {
  return (
    <header className="rd-top reader-bar">
      <button type="button" className="rd-btn rd-back" title="返回书架" onClick={p.onBack}>
        ←
      </button>
      <button
        type="button"
        className={"rd-btn rd-bm-toggle" + (p.bookmarksOpen ? " on" : "")}
        title="书签"
        aria-pressed={p.bookmarksOpen}
        onClick={p.onToggleBookmarks}
      >
        <Icon name="bookmark" size={18} />
        {p.bookmarkCount > 0 && <span className="rd-count">{p.bookmarkCount}</span>}
      </button>
      <div className="rd-title">
        <div className="rd-title-main">{p.title}</div>
        <div className="rd-title-sub">{p.subtitle}</div>
      </div>
    </header>
  );
}

/** "author · FORMAT · N 页" under the title. */
export function titleLine(author: string, format: string, pageCount: number): string {
  return `${author || "未知作者"} · ${format.toUpperCase()} · ${pageCount} 页`;
}
