// This device's sync passphrase, masked, with a copy button; and a field to take the passphrase of another
// device of the account (devices read each other's records only when they hold the same passphrase).
import { useState } from "react";
import type { SyncEngine } from "../engine";
import { storedPassphrase, adoptSyncPassphrase } from "./session";

const MIN_PASSPHRASE = 8;

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

export function PassphraseBox({ engine }: { engine: SyncEngine }) {
  const [mine, setMine] = useState(storedPassphrase);
  const [typing, setTyping] = useState(false);
  const [other, setOther] = useState("");
  const [note, setNote] = useState("");
  // without a clipboard the passphrase is shown for selecting by hand
  const [shown, setShown] = useState(false);

  const copy = async () => {
    const copied = await copyText(mine);
    setShown(!copied);
    setNote(copied ? "已复制同步口令，请在另一台设备上粘贴" : "复制失败，请手动选择下面的口令");
  };
  const take = async () => {
    const p = other.trim();
    if (p.length < MIN_PASSPHRASE) {
      setNote("同步口令至少 8 位");
      return;
    }
    try {
      await adoptSyncPassphrase(p, engine);
      setMine(p);
      setOther("");
      setTyping(false);
      setShown(false);
      setNote("已改用这个同步口令");
    } catch (e) {
      setNote("口令未能使用：" + (e instanceof Error ? e.message : String(e)));
    }
  };

  return (
    <div className="acct-pass">
      <div className="acct-pass-row">
        <span className="acct-pass-label">同步口令</span>
        <code className="acct-pass-mask" aria-label="同步口令（已隐藏）">
          {mine ? "•".repeat(Math.min(mine.length, 16)) : "未设置"}
        </code>
        <button type="button" className="btn acct-pass-copy" disabled={!mine} onClick={() => void copy()}>
          复制
        </button>
      </div>
      {shown && <code className="acct-pass-reveal">{mine}</code>}
      <div className="acct-pass-help">同一账号的设备须使用同一个口令才能互相读取同步内容</div>
      {typing ? (
        <div className="acct-pass-row">
          <input
            className="acct-input acct-pass-input"
            placeholder="粘贴另一台设备的同步口令"
            autoComplete="off"
            spellCheck={false}
            value={other}
            onChange={(e) => setOther(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") void take();
            }}
          />
          <button type="button" className="btn primary acct-pass-use" onClick={() => void take()}>
            使用
          </button>
        </div>
      ) : (
        <button type="button" className="btn ghost acct-pass-other" onClick={() => setTyping(true)}>
          使用其他设备的口令
        </button>
      )}
      {note && <div className="acct-pass-note">{note}</div>}
    </div>
  );
}
