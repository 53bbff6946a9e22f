// The frames of the study panels. Inside the study dock a panel draws only its banner and content (the dock's
// own head shows its title, tabs, status and close button); on its own a list-style panel is a titled view
// with statistics, actions, tabs, a busy line and a toast.
import type { ReactNode } from "react";
import { ESCAPE_DIALOG, useEscapeLayer } from "../../ui/keys";
import "./frames.css";

export interface FrameTab {
  key: string;
  label: string;
}

/** What a panel hands its dock frame; the dock shows title, tabs, status and close in its own head. */
export interface DockFrameProps {
  banner?: ReactNode;
  children?: ReactNode;
  title?: ReactNode;
  tabs?: FrameTab[];
  status?: ReactNode;
  onClose?: () => void;
}

export function DockFrame({ banner, children }: DockFrameProps) {
  return (
    <div className="st-embed">
      {banner}
      {children}
    </div>
  );
}

export interface StudyViewFrameProps {
  title?: ReactNode;
  icon?: ReactNode;
  stats?: ReactNode;
  actions?: ReactNode;
  tabs?: FrameTab[];
  active?: string;
  onTab?: (key: string) => void;
  note?: ReactNode;
  toast?: ReactNode;
  banner?: ReactNode;
  busy?: ReactNode;
  /** Shown inside the study dock: banner and content only. */
  embed?: boolean;
  children?: ReactNode;
  onClose?: () => void;
}

export function StudyViewFrame(props: StudyViewFrameProps) {
  const { embed, onClose } = props;
  useEscapeLayer(!embed, () => onClose?.(), ESCAPE_DIALOG);
  if (embed) return <DockFrame banner={props.banner}>{props.children}</DockFrame>;
  const { title, icon, stats, actions, tabs, active, onTab, note, toast, banner, busy, children } = props;
  return (
    <div className="st-view">
      <div className="st-head">
        <div className="st-title">
          <h2>
            {icon ? <span className="st-icon">{icon}</span> : null}
            {title}
          </h2>
          {stats ? <div className="st-stats">{stats}</div> : null}
          {banner}
        </div>
        <div className="st-actions">
          {actions}
          <button type="button" className="btn ghost panel-x" aria-label="关闭" onClick={() => onClose?.()}>
            ×
          </button>
        </div>
      </div>
      {note ? <div className="st-note">{note}</div> : null}
      {tabs && tabs.length > 0 ? (
        <div className="seg st-tabs" role="tablist">
          {tabs.map((t) => (
            <button
              key={t.key}
              type="button"
              role="tab"
              aria-selected={t.key === active}
              className={t.key === active ? "seg-btn on" : "seg-btn"}
              onClick={() => onTab?.(t.key)}
            >
              {t.label}
            </button>
          ))}
        </div>
      ) : null}
      {children !== undefined && children !== null ? <div className="st-body">{children}</div> : null}
      {busy ? <div className="st-busy">{busy}</div> : null}
      {toast ? <div className="st-toast">{toast}</div> : null}
    </div>
  );
}

/** The quiet line a panel shows when it has nothing to list. */
export function EmptyNote({ children }: { children?: ReactNode }) {
  return <p className="st-empty">{children}</p>;
}
