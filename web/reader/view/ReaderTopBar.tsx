// The reader's top bar: back, the panel toggles, the title block and the actions.
import type { ReactNode } from "react";
import { Icon } from "../../ui/Icon";

export interface ReaderTopBarProps {
  title: string;
  subtitle: string;
  bookmarkCount: number;
  bookmarksOpen: boolean;
  /** The contents toggle: disabled when the book has no contents. */
  tocEmpty: boolean;
  tocOpen: boolean;
  searchOpen: boolean;
  onBack(): void;
  onToggleToc(): void;
  onToggleSearch(): void;
  onToggleBookmarks(): void;
  /** PDF books: the text-mode button. */
  textMode?: { on: boolean; label: string; title: string; disabled: boolean; toggle(): void };
  /** A scanned PDF: what OCR has made of it. */
  scanBadge?: ReactNode;
}

export function ReaderTopBar(p: ReaderTopBarProps) {
  return (
    <header className="rd-top reader-bar">
      <button type="button" className="rd-btn rd-back" title="返回书架" onClick={p.onBack}>
        ←
      </button>
      <button
        type="button"
        className={"rd-btn rd-toc-toggle" + (p.tocOpen ? " on" : "")}
        title={p.tocEmpty ? "本书没有目录信息" : "目录"}
        aria-pressed={p.tocOpen}
        disabled={p.tocEmpty}
        onClick={p.onToggleToc}
      >
        <Icon name="menu" size={18} />
      </button>
      <button
        type="button"
        className={"rd-btn rd-search-toggle" + (p.searchOpen ? " on" : "")}
        title="全文搜索"
        aria-pressed={p.searchOpen}
        onClick={p.onToggleSearch}
      >
        <Icon name="search" size={18} />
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
      {p.scanBadge}
      {p.textMode && (
        <button
          type="button"
          className={"rd-btn rd-text-mode" + (p.textMode.on ? " on" : "")}
          title={p.textMode.title}
          aria-pressed={p.textMode.on}
          disabled={p.textMode.disabled}
          onClick={p.textMode.toggle}
        >
          {p.textMode.label}
        </button>
      )}
    </header>
  );
}

/** "author · FORMAT · N 页" under the title; in PDF text mode also the PDF's own page count. */
export function titleLine(author: string, format: string, pageCount: number, pdfPages?: number): string {
  const pages = pdfPages === undefined ? `${pageCount} 页` : `${pageCount} 页（原版 ${pdfPages} 页）`;
  return `${author || "未知作者"} · ${format.toUpperCase()} · ${pages}`;
}
