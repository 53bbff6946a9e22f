// The marks grouped by theme (the local engine's keyword grouping).
import { useEscapeLayer } from "../../ui/keys";
import type { MarkGroup } from "../local/engine";
import "./dialogs.css";

const ITEM_CHARS = 80;
const cut = (s: string) => (s.length > ITEM_CHARS ? `${s.slice(0, ITEM_CHARS)}…` : s);

export interface MarkThemesDialogProps {
  cats: MarkGroup[];
  onClose(): void;
}

export function MarkThemesDialog({ cats, onClose }: MarkThemesDialogProps): JSX.Element {
  useEscapeLayer(true, onClose);
  return (
    <div className="ai-mask" onPointerDown={onClose}>
      <div className="ai-dialog ai-themes" role="dialog" aria-label="AI 笔记归类" onPointerDown={(e) => e.stopPropagation()}>
        <div className="ai-title">AI 笔记归类</div>
        <div className="ai-sub">按主题自动分组（本地离线，未联网）。</div>
        <div className="ai-groups">
          {cats.map((g) => (
            <section key={g.topic} className="ai-group">
              <h4 className="ai-topic">{`# ${g.topic}（${g.items.length}）`}</h4>
              <ul>
                {g.items.map((t, i) => (
                  <li key={g.ids[i] ?? i}>{cut(t)}</li>
                ))}
              </ul>
            </section>
          ))}
        </div>
        <div className="ai-actions">
          <button type="button" className="btn primary" onClick={onClose}>
            关闭
          </button>
        </div>
      </div>
    </div>
  );
}
