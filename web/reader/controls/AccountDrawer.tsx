// The account drawer of the reader: the account panel in a side drawer.
import { AccountPanel } from "../../sync";

export function AccountDrawer({ onClose, onAuthChange }: { onClose(): void; onAuthChange?(): void }) {
  return (
    <aside className="rd-settings rd-account" aria-label="账号">
      <div className="rd-settings-head">
        <h3>账号</h3>
        <button type="button" className="rd-settings-x" title="关闭" onClick={onClose}>
          ×
        </button>
      </div>
      <div className="rd-settings-body">
        <AccountPanel onAuthChange={onAuthChange} />
      </div>
    </aside>
  );
}
