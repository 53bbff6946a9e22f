// Conflicts to confirm: a record changed on this device and on another since they last agreed. Until the
// user picks a side the record stays out of sync.
import type { ConflictChoice, SyncConflict, SyncRecord } from "../records";

const KIND: Record<string, string> = { highlight: "标注", note: "笔记", bookmark: "书签", progress: "进度", book: "书籍", setting: "阅读设置" };

function describe(r: SyncRecord): string {
  if (r.deleted) return "（已删除）";
  const p = (r.payload ?? {}) as Record<string, unknown>;
  const text = [p.note, p.text, p.label, p.title].find((v) => typeof v === "string" && v.trim() !== "") as string | undefined;
  return text ? (text.length > 40 ? text.slice(0, 40) + "…" : text) : "";
}

export function ConflictList({ conflicts, onResolve }: { conflicts: SyncConflict[]; onResolve: (id: string, choice: ConflictChoice) => void }) {
  if (conflicts.length === 0) return null;
  return (
    <div className="acct-conflicts">
      <div className="acct-conflicts-title">{conflicts.length} 处冲突待确认</div>
      {conflicts.map((c) => (
        <div className="acct-conflict" key={c.id}>
          <div className="acct-conflict-kind">{KIND[c.type] ?? c.type}</div>
          <div className="acct-conflict-side">本机：{describe(c.local)}</div>
          <div className="acct-conflict-side">云端：{describe(c.remote)}</div>
          <div className="acct-conflict-actions">
            <button type="button" className="btn" onClick={() => onResolve(c.id, "local")}>
              保留本机
            </button>
            <button type="button" className="btn" onClick={() => onResolve(c.id, "remote")}>
              采用云端
            </button>
          </div>
        </div>
      ))}
    </div>
  );
}
