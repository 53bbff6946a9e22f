// The window the learning report and the cross-book comparison open in: the study view frame over a dimmed
// shell. Escape (handled by the frame) and a click on the dimmed area close it.
import type { ReactNode } from "react";
import "./studyDialog.css";

export interface StudyDialogProps {
  label: string;
  testId: string;
  onClose(): void;
  children: ReactNode;
}

export function StudyDialog({ label, testId, onClose, children }: StudyDialogProps) {
  return (
    <div className="modal-mask st-dialog-mask" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <section className="modal st-dialog" role="dialog" aria-label={label} data-testid={testId}>
        {children}
      </section>
    </div>
  );
}

/** A titled block of a report (`st-sec`). */
export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="st-sec">
      <h3 className="st-sec-title">{title}</h3>
      {children}
    </section>
  );
}
