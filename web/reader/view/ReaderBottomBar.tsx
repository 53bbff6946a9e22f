// The reader's bottom bar: page number, slider, page count, zoom control and the two page buttons.
import type { ReaderSettings } from "../../store/records";
import { lastEvenPage } from "./geometry";
import { zoomLabel } from "./zoom";

export interface ReaderBottomBarProps {
  page: number;
  pageCount: number;
  /** The page count is the book's (a layout still being made has counted only its first pages). */
  countFinal?: boolean;
  /** A spread is shown: numbers "a-b", a slider in steps of 2 and buttons moving by 2. */
  spread: boolean;
  settings: Pick<ReaderSettings, "fitMode" | "customScale">;
  onPage(page: number): void;
  onZoomIn(): void;
  onZoomOut(): void;
  onFitPage(): void;
}

/** The page the "上一页"/"下一页" buttons lead to, or null when the button is disabled. */
export function stepTarget(page: number, pageCount: number, spread: boolean, dir: 1 | -1): number | null {
  if (spread) {
    const last = lastEvenPage(pageCount);
    const next = Math.min(last, Math.max(0, page + 2 * dir));
    return next === page || pageCount <= 0 ? null : next;
  }
  const next = page + dir;
  return next < 0 || next > pageCount - 1 ? null : next;
}

/** A page count as the bars show it: an ellipsis while the layout that counts the pages is still being made. */
export function pageCountText(pageCount: number, final = true): string {
  return final ? String(pageCount) : "…";
}

export function pageLabel(page: number, pageCount: number, spread: boolean): string {
  if (spread && page + 1 < pageCount) return `${page + 1}-${page + 2}`;
  return String(page + 1);
}

export function ReaderBottomBar(p: ReaderBottomBarProps) {
  const prev = stepTarget(p.page, p.pageCount, p.spread, -1);
  const next = stepTarget(p.page, p.pageCount, p.spread, 1);
  // The buttons give focus back at once, so Space and Enter keep turning pages rather than pressing them again.
  const go = (target: number | null) => (e: React.MouseEvent<HTMLButtonElement>) => {
    e.currentTarget.blur();
    if (target !== null) p.onPage(target);
  };
  return (
    <footer className="rd-bottom reader-bar">
      <span className="rd-page-no">{pageLabel(p.page, p.pageCount, p.spread)}</span>
      <input
        className="rd-slider"
        type="range"
        min={0}
        max={Math.max(0, p.pageCount - 1)}
        step={p.spread ? 2 : 1}
        value={p.page}
        aria-label="页码"
        disabled={p.pageCount <= 1}
        onChange={(e) => p.onPage(Number(e.currentTarget.value))}
      />
      <span className="rd-page-count">/ {pageCountText(p.pageCount, p.countFinal)}</span>
      <span className="rd-zoom" title="页面缩放：也可用 Ctrl + 滚轮">
        <button type="button" className="rd-btn" aria-label="缩小页面" onClick={p.onZoomOut}>
          −
        </button>
        <button type="button" className="rd-btn rd-zoom-value" title="点按恢复「适应页面」" onClick={p.onFitPage}>
          {zoomLabel(p.settings)}
        </button>
        <button type="button" className="rd-btn" aria-label="放大页面" onClick={p.onZoomIn}>
          ＋
        </button>
      </span>
      <button type="button" className="rd-btn rd-prev" disabled={prev === null} onClick={go(prev)}>
        上一页
      </button>
      <button type="button" className="rd-btn rd-next" disabled={next === null} onClick={go(next)}>
        下一页
      </button>
    </footer>
  );
}
