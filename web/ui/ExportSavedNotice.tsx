// The line a view shows after a save: where the file went, and a button that shows it in its folder.
import type { ReactNode } from "react";
import "./saved.css";

export interface SavedInfo {
  path: string;
  fallback?: boolean;
}

/** The last two parts of a long path after "…/"; a path of two parts or fewer unchanged. */
export function shortenPath(path: string): string {
  const parts = path.split(/[\\/]/).filter(Boolean);
  if (parts.length <= 2) return path;
  return "…/" + parts.slice(-2).join("/");
}

export function ExportSavedNotice({ info, onReveal }: { info: SavedInfo; onReveal(path: string): void }) {
  return (
    <span className="st-saved">
      已导出到 <b title={info.path}>{shortenPath(info.path)}</b>
      {info.fallback && <em>（保存对话框未弹出，已放进「下载/Quillmar 导出」）</em>}
      <button type="button" className="st-link" onClick={() => onReveal(info.path)}>
        打开所在文件夹
      </button>
    </span>
  );
}

/** The empty-state line of study and statistics lists. */
export function EmptyNote({ children }: { children: ReactNode }) {
  return <p className="st-empty">{children}</p>;
}
