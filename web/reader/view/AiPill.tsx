// The top bar's AI pill, which shows and hides the study dock, and the floating capsule that tells of AI
// work running while the dock is hidden.
import type { AiBusyView } from "./aiBusy";

const PILL_TITLE = "缩略图 / 知识框架 / 思维导图 / 复习卡片 / 深度分析 / 问书";

export function AiPill(p: { on: boolean; busy: AiBusyView; onClick(): void }) {
  return (
    <button
      type="button"
      className={"rd-btn ai-pill" + (p.on ? " on" : "") + (p.busy.busy ? " busy" : "")}
      title={p.busy.busy ? p.busy.label || "AI 正在后台分析…" : PILL_TITLE}
      aria-pressed={p.on}
      onClick={p.onClick}
    >
      {p.busy.busy && <span className="ai-pill-spin" aria-hidden="true" />} AI 拆解
    </button>
  );
}

export function AiCapsule(p: { busy: AiBusyView; onClick(): void }) {
  return (
    <button type="button" className="ai-capsule" aria-label="AI 分析中，点击查看" onClick={p.onClick}>
      <span className="ai-pill-spin" aria-hidden="true" />
      {p.busy.label || "AI 分析中"}
    </button>
  );
}
