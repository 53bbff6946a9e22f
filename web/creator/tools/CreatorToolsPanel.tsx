// The creator tools panel: pick a book, then start a guided flow (the quick studio, or highlights into
// the export dialog's platform tab) or one of the single tools.
import { useState } from "react";
import { Icon } from "../../ui/Icon";
import { useEscapeLayer } from "../../ui/keys";
import { BookPicker, useBookChoice } from "./BookPicker";
import { CREATOR_FLOWS, CREATOR_TOOLS, type ToolTarget } from "./flows";
import "./tools.css";

export interface CreatorToolsPanelProps {
  bookId?: string;
  onClose(): void;
  onOpenExport(bookId: string, tab: string, platform?: string): void;
  onBatch(): void;
  onOpenStudio(): void;
}

export function CreatorToolsPanel({ bookId, onClose, onOpenExport, onBatch, onOpenStudio }: CreatorToolsPanelProps) {
  const { books, chosen, setChosen } = useBookChoice(bookId);
  const [more, setMore] = useState(false);
  useEscapeLayer(true, onClose);
  const none = books.length === 0;

  const run = (target: ToolTarget) => {
    if (none) return;
    if (target.kind === "studio") onOpenStudio();
    else if (target.kind === "batch") onBatch();
    else onOpenExport(chosen, target.tab, target.platform);
    onClose();
  };

  return (
    <div className="ct-mask" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <aside className="ct-panel" role="dialog" aria-modal="true" aria-label="创作者工具">
        <header className="ct-head">
          <h2>创作者工具</h2>
          <button type="button" className="icon-btn" title="关闭" onClick={onClose}>
            ×
          </button>
        </header>
        <div className="ct-body">
          <BookPicker books={books} chosen={chosen} onChoose={setChosen} />
          {CREATOR_FLOWS.map((f) => (
            <button
              key={f.id}
              type="button"
              className={"ct-flow" + (f.hot ? " hot" : "")}
              data-testid={"ct-flow-" + f.id}
              disabled={none}
              onClick={() => run(f.target)}
            >
              <span className="ct-tag">{f.tag}</span>
              <strong className="ct-name">{f.name}</strong>
              <span className="ct-desc">{f.desc}</span>
              <ol className="ct-steps">
                {f.steps.map((s, i) => (
                  <li key={s}>
                    <span className="ct-step-no">{i + 1}</span>
                    {s}
                  </li>
                ))}
              </ol>
            </button>
          ))}
          <button type="button" className="ct-more" aria-expanded={more} onClick={() => setMore(!more)}>
            {more ? "收起单项工具" : "更多单项工具（公众号 / 合规 / 卡片 / 长图 / 批量拆书）"}
          </button>
          {more && (
            <div className="ct-tools">
              {CREATOR_TOOLS.map((t) => (
                <button key={t.id} type="button" className="ct-tool" data-testid={"ct-tool-" + t.id} disabled={none} onClick={() => run(t.target)}>
                  <Icon name={t.icon} size={20} />
                  <strong>{t.name}</strong>
                  <span>{t.desc}</span>
                </button>
              ))}
            </div>
          )}
        </div>
      </aside>
    </div>
  );
}
