// One broken-down book of the library: its category, size and age, the counts of its bank, and actions.
import { isAnalysisFresh, type BookAnalysis } from "../../ai/cache";
import { categoryLabel } from "../books";
import { relativeTime } from "./format";

export interface BookRowProps {
  analysis: BookAnalysis;
  ticked: boolean;
  onTick(): void;
  onOpen(): void;
  onRemove(): void;
}

export function BookRow({ analysis: a, ticked, onTick, onOpen, onRemove }: BookRowProps) {
  const assets = a.assets;
  const size = (key: "concepts" | "methods" | "quotes" | "scenes" | "cases") => assets.counts?.[key] ?? assets[key]?.length ?? 0;
  const divine = (assets.quotes ?? []).filter((q) => q.score?.level === "神句").length;

  return (
    <div className="al-book" data-testid="al-book">
      <label className="al-tick">
        <input type="checkbox" checked={ticked} onChange={onTick} aria-label={`选入书单：${a.bookTitle}`} />
      </label>
      <div className="al-book-main">
        <strong className="al-book-title">《{a.bookTitle}》</strong>
        <div className="al-meta">
          <span>{categoryLabel(a.category)}</span>
          <span>{a.chapterCount} 章</span>
          <span>{relativeTime(a.at)}</span>
          {!isAnalysisFresh(a) && <span className="al-stale">超 30 天，建议重拆</span>}
        </div>
        <div className="al-counts">
          <span>概念 {size("concepts")}</span>
          <span>方法 {size("methods")}</span>
          <span>金句 {size("quotes")}</span>
          <span>场景 {size("scenes")}</span>
          <span>案例 {size("cases")}</span>
          {divine > 0 && <span className="al-divine">神句 {divine}</span>}
        </div>
        {assets.coordinate?.domain && <div className="al-domain">{assets.coordinate.domain}</div>}
      </div>
      <div className="al-actions">
        <button type="button" className="btn primary" onClick={onOpen}>
          继续创作
        </button>
        <button type="button" className="btn danger" onClick={onRemove}>
          删除缓存
        </button>
      </div>
    </div>
  );
}
