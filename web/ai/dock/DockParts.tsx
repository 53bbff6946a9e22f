// The dock's small parts: the status capsule, the progress bar, the minimised marquee and the toast.
import { barValue, capsuleText, marqueeText, type DockStatus } from "./status";
import type { DockTabKey } from "./tabs";
import type { DockToast } from "./useDockRun";

export function StatusCapsule(p: { status: DockStatus; tab: DockTabKey | null; modelReady: boolean; justReady: boolean }) {
  const { text, mark } = capsuleText(p);
  return (
    <div className="ai-capsule-status" data-mark={mark} role="status">
      <span className={"ai-mark ai-mark-" + mark} aria-hidden="true" />
      <span className="ai-capsule-text">{text}</span>
    </div>
  );
}

export function DockProgress({ status }: { status: DockStatus }) {
  const value = barValue(status.pct);
  return (
    <div
      className={"ai-progress" + (status.state === "busy" ? " busy" : "")}
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={value}
    >
      <div className="ai-progress-fill" style={{ width: `${value}%` }} />
    </div>
  );
}

export function DockMarquee(p: { status: DockStatus; tab: DockTabKey | null; onClick(): void }) {
  const { text, fill } = marqueeText(p.status, p.tab);
  const kind = p.status.state === "busy" ? "busy" : p.status.error !== null ? "err" : p.status.state === "done" ? "done" : "idle";
  return (
    <button type="button" className={"ai-marquee " + kind} data-testid="ai-marquee" title="点击恢复面板" onClick={p.onClick}>
      <span className="ai-marquee-text">{text}</span>
      <span className="ai-marquee-fill" style={{ width: `${fill}%` }} />
    </button>
  );
}

export function DockToastLine({ toast }: { toast: DockToast | null }) {
  if (!toast) return null;
  return (
    <div className={"ai-toast " + toast.kind} role={toast.kind === "err" ? "alert" : "status"}>
      {toast.msg}
    </div>
  );
}

export function ThinkingNote() {
  return (
    <p className="ai-pane-note ai-thinking">
      正在思考中<span className="ai-dots" aria-hidden="true">…</span>
    </p>
  );
}
