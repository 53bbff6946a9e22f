// Feedback and diagnostics: problem reports, the feature vote, and privacy with the update source. Nothing
// here leaves the device by itself; the user exports text files and sends them on.
import { useState } from "react";
import { useEscapeLayer } from "../../ui/keys";
import { FeedbackTab } from "./FeedbackTab";
import { PrivacyTab } from "./PrivacyTab";
import { RoadmapTab } from "./RoadmapTab";
import "./feedback.css";

type Tab = "feedback" | "roadmap" | "privacy";

const TABS: [Tab, string][] = [
  ["feedback", "问题反馈"],
  ["roadmap", "需求投票"],
  ["privacy", "隐私与更新"],
];

export function FeedbackDialog({ onClose }: { onClose(): void }) {
  const [tab, setTab] = useState<Tab>("feedback");
  const [message, setMessage] = useState("");
  useEscapeLayer(true, onClose);

  const line = message ? (
    <p className="fb-msg" role="status" data-testid="fb-msg">
      {message}
    </p>
  ) : null;

  return (
    <div className="modal-mask fb-mask" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <section className="modal fb-dialog" role="dialog" aria-label="反馈与诊断" data-testid="feedback-dialog">
        <header className="fb-head">
          <h3>反馈与诊断</h3>
          <button type="button" className="icon-btn" title="关闭" onClick={onClose}>
            ×
          </button>
        </header>
        <div className="seg fb-tabs" role="tablist">
          {TABS.map(([id, label]) => (
            <button key={id} type="button" role="tab" aria-selected={tab === id} className={tab === id ? "seg-btn on" : "seg-btn"} onClick={() => setTab(id)}>
              {label}
            </button>
          ))}
        </div>
        {tab === "feedback" && <FeedbackTab say={setMessage} message={line} />}
        {tab === "roadmap" && <RoadmapTab message={line} />}
        {tab === "privacy" && <PrivacyTab say={setMessage} message={line} />}
      </section>
    </div>
  );
}
