// The dock's one status line: what the current tool last reported, and the texts the top bar's capsule
// and the minimised marquee make of it.
import { tabInfo, type DockTabKey } from "./tabs";

export type DockRunState = "idle" | "busy" | "done";

export interface DockStatus {
  text: string;
  pct: number;
  state: DockRunState;
  /** The text of the last report that told of a failure, until a report without one. */
  error: string | null;
}

export const IDLE_STATUS: DockStatus = { text: "", pct: 0, state: "idle", error: null };

const FAILURE = /失败|错误|异常|error|failed/i;

export const isFailureText = (text: string): boolean => FAILURE.test(text);

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Number.isFinite(v) ? v : lo));

/** The status after a panel's report: a failure ends the run with its text as the error. */
export function applyReport(text: string, pct: number): DockStatus {
  if (isFailureText(text)) return { text, pct, state: "done", error: text };
  return { text, pct, state: pct >= 100 ? "done" : "busy", error: null };
}

/** The status of a tab being opened: busy with its name until its panel reports. */
export const startingStatus = (key: DockTabKey): DockStatus => ({ text: tabInfo(key).name + " 正在生成中…", pct: 0, state: "busy", error: null });

export type CapsuleMark = "lit" | "ring" | "dot";

export function capsuleText(p: { status: DockStatus; tab: DockTabKey | null; modelReady: boolean; justReady: boolean }): { text: string; mark: CapsuleMark } {
  if (p.status.state === "busy" && p.tab) return { text: `${tabInfo(p.tab).name} 正在生成中... 进度 ${Math.round(clamp(p.status.pct, 1, 99))}%`, mark: "ring" };
  if (p.modelReady) {
    if (p.justReady) return { text: "已就绪", mark: "lit" };
    return { text: p.tab ? tabInfo(p.tab).name + " · 已就绪" : "请选择功能", mark: "lit" };
  }
  return { text: "登录账号即可拆书", mark: "dot" };
}

export function marqueeText(status: DockStatus, tab: DockTabKey | null): { text: string; fill: number } {
  const name = tab ? tabInfo(tab).name : "AI";
  if (status.state === "busy") return { text: `${name} 正在生成 ${Math.round(clamp(status.pct, 1, 99))}%`, fill: clamp(status.pct, 3, 99) };
  if (status.error !== null) return { text: name + " 没跑通 · 点击查看", fill: 100 };
  if (status.state === "done") return { text: name + " 已完成 · 点击查看", fill: 100 };
  return { text: "AI 拆解 · 点击展开", fill: 100 };
}

/** The progress bar's value: 0..100. */
export const barValue = (pct: number): number => Math.round(clamp(pct, 0, 100));
