// The "library" tab: the book's materials from its cached analysis, by category, with a way to the
// breakdown when the book has none yet.
import { useEffect, useMemo, useState } from "react";
import { getBookAssets, openCreatorForBook, useAnalysisVersion } from "../cache";
import { SHEET_CATEGORIES, sheetItems, type SheetCategory } from "./knowledgeSheet";

export function KnowledgeSheet({ bookId }: { bookId: string; title: string }) {
  const version = useAnalysisVersion(bookId);
  const assets = useMemo(() => getBookAssets(bookId), [bookId, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const [category, setCategory] = useState<SheetCategory>("concepts");
  useEffect(() => setCategory("concepts"), [bookId]);

  if (!assets) {
    return (
      <div className="ai-sheet ai-sheet-none">
        <p>这本书还没拆过。</p>
        <button type="button" className="ai-text-btn" onClick={() => openCreatorForBook(bookId)}>
          拆解这本书
        </button>
      </div>
    );
  }
  const lists = Object.fromEntries(SHEET_CATEGORIES.map((c) => [c.key, sheetItems(assets, c.key)])) as Record<SheetCategory, ReturnType<typeof sheetItems>>;
  const current = SHEET_CATEGORIES.find((c) => c.key === category)!;
  const items = lists[category];
  return (
    <div className="ai-sheet">
      <div className="ai-sheet-head">
        <span className="ai-sheet-domain">{assets.coordinate.domain || "未标注领域"}</span>
        <p className="ai-sheet-thesis">{assets.coordinate.thesis || "暂无一句话主论点"}</p>
        <div className="ai-sheet-counts">
          {SHEET_CATEGORIES.map((c) => (
            <span key={c.key}>
              {c.count}
              <b>{lists[c.key].length}</b>
            </span>
          ))}
        </div>
      </div>
      <div className="ai-sheet-tabs" role="tablist">
        {SHEET_CATEGORIES.map((c) => (
          <button key={c.key} type="button" role="tab" aria-selected={c.key === category} className={c.key === category ? "on" : ""} onClick={() => setCategory(c.key)}>
            {c.label} {lists[c.key].length}
          </button>
        ))}
      </div>
      <h4 className="ai-sheet-section">
        {current.label}（{items.length}）
      </h4>
      {items.length === 0 ? (
        <p className="ai-pane-note">这一类还没有内容</p>
      ) : (
        <ol className="ai-sheet-list">
          {items.map((it, i) => (
            <li key={i}>
              <div className="ai-sheet-title">{it.title}</div>
              {it.body && <div className="ai-sheet-body">{it.body}</div>}
              {it.chapter && <div className="ai-sheet-chapter">{it.chapter}</div>}
            </li>
          ))}
        </ol>
      )}
    </div>
  );
}
