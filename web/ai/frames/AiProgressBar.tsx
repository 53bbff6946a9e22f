// The progress display of a long AI job: a bar, the percentage, the parts read and the time left.
import { useEffect, useState, type ReactNode } from "react";
import { progressPercent, remainingSeconds } from "./progress";
import "./frames.css";

export interface AiProgressBarProps {
  label?: ReactNode;
  done: number;
  total: number;
  startedAt: number;
  note?: ReactNode;
}

export function AiProgressBar({ label, done, total, startedAt, note }: AiProgressBarProps) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  const percent = progressPercent(done, total);
  const seconds = remainingSeconds(done, total, startedAt, Math.max(now, Date.now()));
  return (
    <div className="ai-prog" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
      <div className="ai-prog-bar">
        <div className="ai-prog-fill" style={{ width: `${percent}%` }} />
      </div>
      <div className="ai-prog-meta">
        <span>
          <b>{percent}</b>%
        </span>
        <span>正在通读全书…</span>
        {total > 0 && <span>{`已解析 ${done} / ${total} 段`}</span>}
        {seconds > 0 && <span>{`预计剩余 ${seconds} 秒`}</span>}
      </div>
      {label ? <div className="ai-prog-step">{label}</div> : null}
      {note ? <div className="ai-prog-note">{note}</div> : null}
    </div>
  );
}
