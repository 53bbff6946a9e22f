// The reader's top bar: back, the panel toggles, the title block and the actions.
import type { ReactNode } from "react";
import { Icon, type IconName } from "../../ui/Icon";
import { pageCountText } from "./ReaderBottomBar";

export interface ReaderTopBarProps {
  title: string;
  subtitle: string;
  bookmarkCount: number;
  bookmarksOpen: boolean;
  markCount: number;
  marksOpen: boolean;
  /** The contents toggle: disabled when the book has no contents. */
  tocEmpty: boolean;
  tocOpen: boolean;
  searchOpen: boolean;
  onBack(): void;
  onToggleToc(): void;
  onToggleSearch(): void;
  onToggleBookmarks(): void;
  onToggleMarks(): void;
  settingsOpen: boolean;
  onToggleSettings(): void;
  focusOn: boolean;
  onToggleFocus(): void;
  accountOpen: boolean;
  onToggleAccount(): void;
  /** PDF books: the text-mode button. */
  textMode?: { on: boolean; label: string; title: string; disabled: boolean; toggle(): void };
  /** A scanned PDF: what OCR has made of it. */
  scanBadge?: ReactNode;
  /** The AI pill, placed before the settings toggle. */
  aiPill?: ReactNode;
}

/** A top-bar button that opens and closes a panel, with the panel's count when above 0. */
function PanelToggle(p: { className: string; title: string; icon: IconName; count?: number; on: boolean; disabled?: boolean; onClick(): void }) {
  return (
    <button
      type="button"
      className={`rd-btn ${p.className}` + (p.on ? " on" : "")}
      title={p.title}
      aria-pressed={p.on}
      disabled={p.disabled}
      onClick={p.onClick}
    >
      <Icon name={p.icon} size={18} />
      {!!p.count && p.count > 0 && <span className="rd-count">{p.count}</span>}
    </button>
  );
}

export function ReaderTopBar(p: ReaderTopBarProps) {
  return (
    <header className="rd-top reader-bar">
      <button type="button" className="rd-btn rd-back" title="返回书架" onClick={p.onBack}>
        ←
      </button>
      <PanelToggle
        className="rd-toc-toggle"
        title={p.tocEmpty ? "本书没有目录信息" : "目录"}
        icon="menu"
        on={p.tocOpen}
        disabled={p.tocEmpty}
        onClick={p.onToggleToc}
      />
      <PanelToggle className="rd-search-toggle" title="全文搜索" icon="search" on={p.searchOpen} onClick={p.onToggleSearch} />
      <PanelToggle className="rd-bm-toggle" title="书签" icon="bookmark" count={p.bookmarkCount} on={p.bookmarksOpen} onClick={p.onToggleBookmarks} />
      <PanelToggle className="rd-mk-toggle" title="标注" icon="pen" count={p.markCount} on={p.marksOpen} onClick={p.onToggleMarks} />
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
      {p.aiPill}
      <PanelToggle className="rd-settings-toggle" title="阅读设置" icon="gear" on={p.settingsOpen} onClick={p.onToggleSettings} />
      <PanelToggle className="rd-focus-toggle" title="专注模式（F）" icon="bulb" on={p.focusOn} onClick={p.onToggleFocus} />
      <PanelToggle className="rd-account-toggle" title="账号" icon="person" on={p.accountOpen} onClick={p.onToggleAccount} />
    </header>
  );
}

/**
 * "author · FORMAT · N 页" under the title; in PDF text mode also the PDF's own page count. While the
 * layout is still being made (`countFinal` false) the count is an ellipsis.
 */
export function titleLine(author: string, format: string, pageCount: number, pdfPages?: number, countFinal = true): string {
  const count = pageCountText(pageCount, countFinal);
  const pages = pdfPages === undefined ? `${count} 页` : `${pdfPages} 页 · 重排 ${count} 页`;
  return `${author || "未知作者"} · ${format.toUpperCase()} · ${pages}`;
}
