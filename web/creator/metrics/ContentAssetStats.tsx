// "内容资产库": each book from highlights to drafts, posts and views, with filters and a detail per book.
import { useCallback, useEffect, useState } from "react";
import { EMPTY_ASSET_SUMMARY, rowRate, type AssetRow, type AssetStatus, type ContentAssets } from "./contentAssets";
import { grouped } from "./MetricsCharts";
import "./metrics.css";

export interface ContentAssetStatsProps {
  load(): Promise<ContentAssets> | ContentAssets;
  onExportBook?(bookId: string): void;
}

type Filter = "all" | AssetStatus;

const FILTERS: { v: Filter; label: string }[] = [
  { v: "all", label: "全部" },
  { v: "posted", label: "已发布" },
  { v: "drafted", label: "有草稿" },
  { v: "none", label: "只读过" },
];

const BADGES: Record<AssetStatus, string> = { posted: "已发布", drafted: "有草稿", none: "待开发" };

export function ContentAssetStats({ load, onExportBook }: ContentAssetStatsProps) {
  const [data, setData] = useState<ContentAssets>({ rows: [], summary: EMPTY_ASSET_SUMMARY });
  const [error, setError] = useState("");
  const [filter, setFilter] = useState<Filter>("all");
  const [openId, setOpenId] = useState<string | null>(null);

  const reload = useCallback(async () => {
    try {
      setData(await load());
      setError("");
    } catch (err) {
      setData({ rows: [], summary: EMPTY_ASSET_SUMMARY });
      setError("资产统计读取失败：" + (err instanceof Error ? err.message : String(err)));
    }
  }, [load]);
  useEffect(() => {
    void reload();
  }, [reload]);

  const { rows, summary: s } = data;
  const shown = filter === "all" ? rows : rows.filter((r) => r.status === filter);
  return (
    <div className="as-page" data-testid="assets-page">
      <div className="mx-head">
        <div>
          <h3>内容资产库</h3>
          <p className="mx-dim">书 → 划线 → 草稿 → 发布 → 数据</p>
        </div>
        <button type="button" className="btn" onClick={() => void reload()}>
          刷新
        </button>
      </div>
      {error && (
        <p className="mx-msg" role="alert">
          {error}
        </p>
      )}
      <div className="mx-cards">
        {[
          ["书库", s.books],
          ["已产出", s.produced],
          ["累计发布", s.posted],
          ["累计阅读", s.views],
        ].map(([label, value]) => (
          <div key={label} className="mx-card">
            <span className="mx-card-value">{grouped(value as number)}</span>
            <span className="mx-card-label">{label}</span>
          </div>
        ))}
      </div>
      <p className="mx-dim as-line" data-testid="assets-line">
        {s.books > 0
          ? `${s.produced}/${s.books} 本书已变成内容（转化率 ${Math.round((s.produced / s.books) * 100)}%），共 ${s.marks} 条划线、${s.notes} 条笔记`
          : "书架还是空的，先导入一本书再开始划线"}
        {s.orphanDrafts > 0 && ` · 另有 ${s.orphanDrafts} 条草稿未关联到书`}
      </p>
      <div className="as-filters" role="group">
        {FILTERS.map((f) => (
          <button key={f.v} type="button" className={"seg-btn" + (filter === f.v ? " on" : "")} aria-pressed={filter === f.v} onClick={() => setFilter(f.v)}>
            {f.label}
          </button>
        ))}
      </div>
      {rows.length === 0 ? (
        <p className="mx-empty">还没有可统计的书。导入一本书并划几处重点，这里会显示每本书的内容产出情况。</p>
      ) : shown.length === 0 ? (
        <p className="mx-empty">这个筛选下没有书。换个筛选看看。</p>
      ) : (
        shown.map((r) => (
          <AssetRowView key={r.bookId} row={r} open={openId === r.bookId} onToggle={() => setOpenId(openId === r.bookId ? null : r.bookId)} onExportBook={onExportBook} />
        ))
      )}
    </div>
  );
}

function AssetRowView({ row: r, open, onToggle, onExportBook }: { row: AssetRow; open: boolean; onToggle(): void; onExportBook?(bookId: string): void }) {
  return (
    <div className={"as-row" + (open ? " open" : "")} data-testid="asset-row">
      <div className="as-row-main" role="button" tabIndex={0} aria-expanded={open} onClick={onToggle} onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && onToggle()}>
        <div className="as-row-text">
          <strong>{r.title}</strong>
          {r.author && <span className="mx-dim"> {r.author}</span>}
          <p className="as-stats">
            <span>划线 {r.marks}</span>
            <span>笔记 {r.notes}</span>
            <span>草稿 {r.drafts}</span>
            <span>已发 {r.posted}</span>
            {r.views > 0 && (
              <>
                <span>阅读 {grouped(r.views)}</span>
                <span>互动率 {(rowRate(r) * 100).toFixed(1)}%</span>
              </>
            )}
          </p>
        </div>
        {onExportBook && r.marks > 0 && (
          <button
            type="button"
            className="btn"
            onClick={(e) => {
              e.stopPropagation();
              onExportBook(r.bookId);
            }}
          >
            去导出
          </button>
        )}
        <span className={"as-badge " + r.status}>{BADGES[r.status]}</span>
      </div>
      {open && (
        <div className="as-detail">
          <h5>最近划线（可直接改成内容）</h5>
          {r.quotes.length ? (
            r.quotes.map((q, i) => (
              <blockquote key={i}>
                {q.text}
                {q.chapter && <cite> —— {q.chapter}</cite>}
              </blockquote>
            ))
          ) : (
            <p className="mx-dim">这本书还没有划线。读过就划两处，以后做内容时不用重新翻。</p>
          )}
          <p className="mx-dim">最近活动 {r.lastActiveAt > 0 ? new Date(r.lastActiveAt).toLocaleDateString("zh-CN") : "—"}</p>
        </div>
      )}
    </div>
  );
}
