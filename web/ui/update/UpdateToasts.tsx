// The update toasts at the bottom right: a release found, the download, the restart, a failed check.
import { dismissUpdate, percent } from "../../host/update";
import { startUpdate } from "./startUpdate";
import { useUpdateState } from "./useUpdateState";
import "./update.css";

/** `dialogOpen`: the feedback dialog shows the same news itself, so "available" and errors wait. */
export function UpdateToasts({ dialogOpen = false }: { dialogOpen?: boolean }) {
  const s = useUpdateState();
  if (s.status === "available" && s.release && !dialogOpen) {
    return (
      <div className="upd-toast" data-testid="upd-toast" role="status">
        <span className="upd-text">
          发现新版本 {s.release.version}
          {s.release.critical && <span className="upd-critical">重要更新</span>}
        </span>
        <button type="button" className="upd-go" onClick={() => void startUpdate(s)}>
          立即更新
        </button>
        <button type="button" className="upd-close" title="稍后再说" onClick={dismissUpdate}>
          ×
        </button>
      </div>
    );
  }
  if (s.status === "downloading") {
    const pct = percent(s.progress);
    return (
      <div className="upd-toast" data-testid="upd-downloading" role="status">
        <span className="upd-text">正在下载更新 {pct}%</span>
        <div className="upd-track">
          <div className="upd-fill" style={{ width: pct + "%" }} />
        </div>
      </div>
    );
  }
  if (s.status === "downloaded") {
    return (
      <div className="upd-toast" role="status">
        <span className="upd-text">已下载，正在重启…</span>
      </div>
    );
  }
  if (s.status === "error" && !dialogOpen) {
    return (
      <div className="upd-toast upd-error" role="status">
        <span className="upd-text">更新检查失败（不影响使用）：{s.message}</span>
        <button type="button" className="upd-close" title="关闭" onClick={dismissUpdate}>
          ×
        </button>
      </div>
    );
  }
  return null;
}
