// "合规导出": the compliance status, the platform's export items, saving, the AI rewrite and the comparison.
import type { ExportStatus, FixPlan } from "./compliance";
import { EXPORT_LABELS, type ExportItem } from "./exportCopy";

interface Props {
  items: ExportItem[];
  status: ExportStatus | null;
  plan: FixPlan;
  rendering: boolean;
  rewriting: boolean;
  busy: boolean;
  showRows: boolean;
  onItem(item: ExportItem): void;
  onSave(): void;
  onRewrite(): void;
  onToggleRows(): void;
}

export function ExportMenu({ items, status, plan, rendering, rewriting, busy, showRows, onItem, onSave, onRewrite, onToggleRows }: Props) {
  const grade = status ? status.grade || "—" : "A";
  const fix = status ? (status.auto > 0 ? `可自动规避 ${status.auto} 处` : status.manual > 0 ? `${status.manual} 处需手改` : "无需改动") : "无需改动";
  return (
    <div className="cs-menu" role="menu" data-testid="cs-export-menu">
      <div className="cs-menu-status" title={status?.detail.join("\n")}>
        <b>合规 {grade}</b>
        <span>{fix}</span>
      </div>
      {items.map((item) => (
        <button type="button" role="menuitem" key={item} disabled={rendering} onClick={() => onItem(item)}>
          {EXPORT_LABELS[item]}
        </button>
      ))}
      <hr />
      <button type="button" role="menuitem" onClick={onSave}>
        存到资料库
      </button>
      {plan.manual > 0 && (
        <button type="button" role="menuitem" disabled={rewriting || busy} onClick={onRewrite}>
          AI 改写 {plan.manual} 处
        </button>
      )}
      {plan.rows.length > 0 && (
        <button type="button" role="menuitem" onClick={onToggleRows}>
          {showRows ? "收起对照" : "看对照"}
        </button>
      )}
    </div>
  );
}

export function FixRows({ plan }: { plan: FixPlan }) {
  return (
    <ul className="cs-fixrows">
      {plan.rows.map((r, i) => (
        <li key={i}>
          <span className="cs-fix-where">{r.where}</span>
          <span className="cs-fix-word">{r.word}</span>
          {r.ok ? (
            <>
              <span>→</span>
              <span className="cs-fix-to">{r.to || "删除"}</span>
            </>
          ) : (
            <span className="cs-fix-manual">需手改</span>
          )}
        </li>
      ))}
    </ul>
  );
}
