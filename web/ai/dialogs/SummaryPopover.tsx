// A summary of the selected text by the engine in use (the local offline engine when no other answers).
import { useEffect, useState } from "react";
import { useEscapeLayer } from "../../ui/keys";
import { getAiEngineOrLocal } from "../engines";
import { LOCAL_AI_ENGINE } from "../local/engine";
import "./dialogs.css";

export interface SummaryPopoverProps {
  text: string;
  onClose(): void;
}

export function SummaryPopover({ text, onClose }: SummaryPopoverProps): JSX.Element {
  const [engine] = useState(() => getAiEngineOrLocal() ?? LOCAL_AI_ENGINE);
  const [summary, setSummary] = useState<{ of: string; text: string } | null>(null);
  useEscapeLayer(true, onClose);
  useEffect(() => {
    let live = true;
    engine.summarize(text).then(
      (s) => live && setSummary({ of: text, text: s }),
      (e: unknown) => live && setSummary({ of: text, text: `摘要失败：${e instanceof Error ? e.message : String(e)}` }),
    );
    return () => {
      live = false;
    };
  }, [engine, text]);
  return (
    <div className="ai-pop" role="dialog" aria-label="AI 摘要">
      <div className="ai-pop-head">
        <div className="ai-title">{`AI 摘要（${engine.name}）`}</div>
        <button type="button" className="ai-x" title="关闭" onClick={onClose}>
          ×
        </button>
      </div>
      <div className="ai-pop-body">{summary?.of === text ? summary.text : "生成中…"}</div>
    </div>
  );
}
