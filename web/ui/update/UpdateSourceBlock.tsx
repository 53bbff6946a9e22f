// The update source in the feedback dialog: the release-manifest address and a check of its own, whose
// state stays in this block (the shared update state is left alone).
import { useState } from "react";
import { runUpdateCheck, setUpdateManifestUrl, type UpdateState } from "../../host/update";

export interface UpdateSourceBlockProps {
  /** The running version the check compares with. */
  version: string;
  /** Shows a line in the dialog's message line. */
  onMessage(text: string): void;
}

export function UpdateSourceBlock({ version, onMessage }: UpdateSourceBlockProps) {
  const [address, setAddress] = useState("");
  const [state, setState] = useState<UpdateState>({ status: "idle" });

  return (
    <section className="fb-update" data-testid="fb-update">
      <h4>自动更新</h4>
      <p className="fb-note">填入更新源（JSON manifest）后，应用启动时会每日检查一次；无更新源时不会联网检查。</p>
      <label className="fb-row">
        <span>更新源</span>
        <input
          className="fb-input"
          value={address}
          placeholder="https://…/latest.json"
          onChange={(e) => setAddress(e.target.value)}
        />
      </label>
      <div className="fb-actions">
        <button
          type="button"
          className="btn"
          onClick={() => {
            setUpdateManifestUrl(address);
            onMessage("更新源已保存");
          }}
        >
          保存
        </button>
        <button type="button" className="btn" disabled={state.status === "checking"} onClick={() => void runUpdateCheck(version, setState, true)}>
          立即检查
        </button>
      </div>
      <UpdateSourceStatus state={state} />
    </section>
  );
}

function UpdateSourceStatus({ state }: { state: UpdateState }) {
  switch (state.status) {
    case "unconfigured":
      return <p className="fb-note">未配置更新源。</p>;
    case "checking":
      return <p className="fb-note">检查中…</p>;
    case "up-to-date":
      return <p className="fb-note">已是最新版本。</p>;
    case "error":
      return <p className="fb-note">检查失败：{state.message}（不影响使用）</p>;
    case "available": {
      const release = state.release;
      if (!release) return null;
      return (
        <div className="upd-available" data-testid="upd-available">
          <strong>发现新版本 {release.version}</strong>
          {release.critical && <span className="upd-critical">重要安全更新，建议尽快升级</span>}
          {release.notes.length > 0 && (
            <ul>
              {release.notes.map((n, i) => (
                <li key={i}>{n}</li>
              ))}
            </ul>
          )}
          <a className="btn primary" href={release.url} target="_blank" rel="noreferrer">
            下载{release.deltaUrl ? "（增量）" : ""}
          </a>
        </div>
      );
    }
    default:
      return null;
  }
}
