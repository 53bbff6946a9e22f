// The compact version and update button: the account panel and the study dock show it.
import { checkForUpdate, percent, runningVersion } from "../../host/update";
import { startUpdate } from "./startUpdate";
import { useUpdateState } from "./useUpdateState";
import "./update.css";

export function VersionBadge({ className = "" }: { className?: string }) {
  const s = useUpdateState();
  const cls = (extra: string) => ["ver-entry", extra, className].filter(Boolean).join(" ");
  if (s.status === "available" && s.release) {
    const v = s.release.version;
    return (
      <button type="button" className={cls("ver-entry-up")} data-testid="ver-update" title={`发现新版本 ${v}，点击立即升级`} onClick={() => void startUpdate(s)}>
        {(s.release.critical ? "重要更新" : "升级") + " v" + v}
      </button>
    );
  }
  if (s.status === "downloading") {
    return (
      <span className={cls("ver-entry-dl")} data-testid="ver-downloading">
        升级中 {percent(s.progress)}%
      </span>
    );
  }
  const v = runningVersion();
  return (
    <button type="button" className={cls("")} data-testid="ver-version" title="当前版本 · 点击检查更新" onClick={() => checkForUpdate(true)}>
      {v ? "v" + v : "—"}
    </button>
  );
}
