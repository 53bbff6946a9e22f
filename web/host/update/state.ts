// The page's update state and the one line that describes it.
import type { UpdateRelease } from "./versions";

export type UpdateStatus = "idle" | "checking" | "unconfigured" | "up-to-date" | "available" | "downloading" | "downloaded" | "error";

export interface UpdateState {
  status: UpdateStatus;
  current?: string;
  release?: UpdateRelease;
  progress?: number;
  message?: string;
  attempt?: number;
}

export const percent = (progress: number | undefined) => Math.round((progress ?? 0) * 100);

/** One line for the settings page; empty for "idle" (the caller shows its own hint). */
export function updateStatusText(s: UpdateState): string {
  switch (s.status) {
    case "checking":
      return "检查中…";
    case "unconfigured":
      return "当前构建未配置更新服务";
    case "up-to-date":
      return "已是最新 v" + (s.current ?? "");
    case "available":
      return "发现新版本 " + (s.release?.version ?? "");
    case "downloading":
      return "下载中 " + percent(s.progress) + "%";
    case "downloaded":
      return "已下载，重启后生效";
    case "error":
      return "检查失败：" + (s.message ?? "");
    default:
      return "";
  }
}
