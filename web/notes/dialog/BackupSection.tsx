// Full backup and restore: the whole library to one JSON file, and merged back from one.
import { useRef, useState } from "react";
import { isDesktopRuntime } from "../../host";
import { revealExportFile, saveExportText, type SaveResult } from "../../host/save";
import { ExportSavedNotice } from "../../ui/ExportSavedNotice";
import { FilePicker } from "../../ui/FilePicker";
import { backupFileName, createBackup, restoreBackup } from "../backup/backup";
import { useExportServices } from "./context";

export const RESTORE_CONFIRM = "恢复备份会与当前数据合并（备份优先，本地未备份的数据不会丢失）。确定继续？";
const BACKUP_DONE = "已导出完整备份（书架 / 进度 / 笔记 / 高亮 / 设置）。";

type Message = { text: string } | { saved: SaveResult & { target: string } } | null;

function parseBackupText(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error("文件不是有效的 JSON");
  }
}

export function BackupSection() {
  const services = useExportServices();
  const [msg, setMsg] = useState<Message>(null);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const exportBackup = async () => {
    setBusy(true);
    setMsg(null);
    try {
      const text = JSON.stringify(createBackup(services.repo), null, 2);
      const result = await saveExportText(backupFileName(), text, "JSON 备份", "json");
      if (result.canceled) setMsg(null);
      else if (!result.ok) setMsg({ text: `导出失败：${result.error ?? "未知错误"}` });
      else if (result.fallback && isDesktopRuntime() && result.target) setMsg({ saved: { ...result, target: result.target } });
      else setMsg({ text: BACKUP_DONE });
    } catch (e) {
      setMsg({ text: `导出失败：${e instanceof Error ? e.message : String(e)}` });
    } finally {
      setBusy(false);
    }
  };

  const restore = async (file: File) => {
    if (!services.confirm(RESTORE_CONFIRM)) return;
    setBusy(true);
    try {
      restoreBackup(services.repo, parseBackupText(await file.text()));
      setMsg({ text: "恢复成功，正在刷新…" });
      await services.persist();
      setTimeout(() => services.reload(), 500);
    } catch (e) {
      setMsg({ text: `恢复失败：${e instanceof Error ? e.message : String(e)}` });
      setBusy(false);
    }
  };

  return (
    <section className="exp-section" data-testid="exp-backup">
      <h3>数据备份与恢复（换设备 / 整机迁移）</h3>
      <p className="exp-hint">导出全部书架、进度、笔记、设置；恢复时与现有数据合并（备份优先，本地数据不丢）。推荐用于换机迁移或升级前备份。</p>
      <div className="exp-actions start">
        <button type="button" className="btn" disabled={busy} onClick={() => void exportBackup()} data-testid="exp-backup-export">
          导出完整数据备份 (.json)
        </button>
        <button type="button" className="btn" disabled={busy} onClick={() => fileInput.current?.click()} data-testid="exp-backup-restore">
          从备份恢复…
        </button>
        <FilePicker ref={fileInput} accept=".json,application/json" testId="exp-backup-file" onFile={(file) => void restore(file)} />
      </div>
      {msg && (
        <div className="exp-msg" data-testid="exp-backup-msg">
          {"text" in msg ? msg.text : <ExportSavedNotice info={{ path: msg.saved.target, fallback: msg.saved.fallback }} onReveal={revealExportFile} />}
        </div>
      )}
    </section>
  );
}
