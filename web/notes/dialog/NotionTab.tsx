// Notion: the integration token (kept in the secret store), the target page or database, the page
// layout, and the push with its progress and outcome.
import { useEffect, useRef, useState } from "react";
import { checkNotionToken, loadNotionParent, loadNotionToken, pushToNotion, saveNotionParent, saveNotionToken, type NotionMode, type NotionPushResult } from "../notion";
import type { ExportTabProps } from "./tabs";

const MODES: [NotionMode, string][] = [
  ["records", "每条笔记一页（数据库）"],
  ["books", "每本书一页（按章节）"],
];

/** The line shown once a push has ended. */
export function pushOutcome(r: NotionPushResult): string {
  if (r.ok) return `✓ 完成：新建 ${r.created} 个页面`;
  if (r.created + r.failed === 0) return r.errors.join("；");
  return `部分成功：成功 ${r.created}，失败 ${r.failed}。${r.errors.join("；")}`;
}

export function NotionTab({ annotations, onClose }: ExportTabProps) {
  const [token, setToken] = useState("");
  const [parentId, setParentId] = useState(() => loadNotionParent());
  const [mode, setMode] = useState<NotionMode>("records");
  const [check, setCheck] = useState("");
  const [msg, setMsg] = useState("");
  const [busy, setBusy] = useState(false);
  const typed = useRef(false);

  useEffect(() => {
    let live = true;
    void loadNotionToken().then((stored) => {
      if (live && !typed.current) setToken(stored);
    });
    return () => {
      live = false;
    };
  }, []);

  const changeToken = (value: string) => {
    typed.current = true;
    setToken(value);
    void saveNotionToken(value);
  };
  const verify = async () => {
    setCheck("验证中…");
    const r = await checkNotionToken(token);
    setCheck(r.ok ? `✓ Token 有效（${r.name}）` : `✗ ${r.error || "验证失败"}`);
  };
  const push = async () => {
    setBusy(true);
    setMsg("推送中…");
    try {
      const r = await pushToNotion(annotations, { token, parentId }, mode, (done, total) => setMsg(`推送中 ${done}/${total}…`));
      setMsg(pushOutcome(r));
    } catch (e) {
      setMsg(e instanceof Error ? e.message : String(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="exp-notion" data-testid="exp-notion">
      <p className="exp-hint">
        通过 Notion 官方 API 推送。<b>需要自建 Internal Integration 并取得 Token，</b> 并把目标页面共享给该 Integration。
      </p>
      <div className="exp-row">
        <span className="exp-label exp-label-wide">Integration Token</span>
        <input
          className="exp-path"
          type="password"
          autoComplete="off"
          spellCheck={false}
          placeholder="secret_… 或 ntn_…"
          value={token}
          onChange={(e) => changeToken(e.target.value)}
          data-testid="notion-token"
        />
        <button type="button" className="btn" onClick={() => void verify()} data-testid="notion-verify">
          验证
        </button>
      </div>
      {check && (
        <p className="exp-msg" data-testid="notion-check">
          {check}
        </p>
      )}
      <div className="exp-row">
        <span className="exp-label exp-label-wide">目标页面 / 数据库 ID</span>
        <input
          className="exp-path"
          placeholder="从 Notion URL 里取 32 位 id"
          value={parentId}
          onChange={(e) => {
            setParentId(e.target.value);
            saveNotionParent(e.target.value);
          }}
          data-testid="notion-parent"
        />
      </div>
      <div className="exp-row">
        <span className="exp-label exp-label-wide">组织方式</span>
        <div className="seg">
          {MODES.map(([key, label]) => (
            <button key={key} type="button" className={`seg-btn${mode === key ? " on" : ""}`} onClick={() => setMode(key)}>
              {label}
            </button>
          ))}
        </div>
      </div>
      <p className="exp-hint">
        「每条笔记一页」属性含：划线 / 笔记 / 书名 / 作者 / 章节 / 位置 / 时间； 「每本书一页」按章节分组为标题，划线用引用块、笔记用段落。
      </p>
      {msg && (
        <p className="exp-msg" data-testid="notion-msg">
          {msg}
        </p>
      )}
      <div className="exp-actions">
        <button type="button" className="btn" onClick={onClose}>
          关闭
        </button>
        <button type="button" className="btn primary" disabled={busy} onClick={() => void push()} data-testid="notion-push">
          推送到 Notion
        </button>
      </div>
    </div>
  );
}
