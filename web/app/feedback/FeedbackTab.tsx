// The dialog's problem-report tab: a report saved on this device, its preview and the text exports.
import { useMemo, useState, type ReactNode } from "react";
import { addFeedback, buildIssueTemplate, exportFeedback, getAppVersion, listFeedback, removeFeedback, type FeedbackKind } from "./feedback";
import { saveTextFile } from "./saveTextFile";

const KINDS: [FeedbackKind, string][] = [
  ["bug", "问题"],
  ["feature", "建议"],
  ["praise", "鼓励"],
  ["other", "其他"],
];
const KIND_LABEL = Object.fromEntries(KINDS) as Record<FeedbackKind, string>;

/** Records listed under the form, newest first. */
const HISTORY_SHOWN = 5;

export interface FeedbackTabProps {
  say(text: string): void;
  /** The dialog's message line, shown between the buttons and the history. */
  message: ReactNode;
}

export function FeedbackTab({ say, message }: FeedbackTabProps) {
  const [kind, setKind] = useState<FeedbackKind>("bug");
  const [title, setTitle] = useState("");
  const [detail, setDetail] = useState("");
  const [contact, setContact] = useState("");
  const [records, setRecords] = useState(listFeedback);

  const filled = title.trim() !== "" || detail.trim() !== "";
  const preview = useMemo(
    () => (filled ? buildIssueTemplate({ kind, title, detail, contact: contact || undefined, appVersion: getAppVersion() }) : ""),
    [filled, kind, title, detail, contact],
  );

  const save = () => {
    if (!filled) {
      say("请至少填写标题或描述");
      return;
    }
    addFeedback({ kind, title, detail, contact: contact || undefined, appVersion: getAppVersion() });
    setRecords(listFeedback());
    setTitle("");
    setDetail("");
    setContact("");
    say("已保存到本机（本环境未接入反馈服务，可点「导出反馈」自行发送）");
  };

  return (
    <div className="fb-tab" data-testid="fb-tab-feedback">
      <div className="fb-row">
        <span>类型</span>
        <div className="seg fb-kinds">
          {KINDS.map(([k, label]) => (
            <button key={k} type="button" className={kind === k ? "seg-btn on" : "seg-btn"} aria-pressed={kind === k} onClick={() => setKind(k)}>
              {label}
            </button>
          ))}
        </div>
      </div>
      <label className="fb-row">
        <span>标题</span>
        <input className="fb-input" value={title} placeholder="一句话描述" onChange={(e) => setTitle(e.target.value)} />
      </label>
      <label className="fb-row fb-row-top">
        <span>描述</span>
        <textarea className="fb-input" rows={4} value={detail} placeholder="发生了什么？期望是什么？" onChange={(e) => setDetail(e.target.value)} />
      </label>
      <label className="fb-row">
        <span>联系方式（选填）</span>
        <input className="fb-input" value={contact} placeholder="邮箱 / 微信" onChange={(e) => setContact(e.target.value)} />
      </label>
      {filled && (
        <details className="fb-preview">
          <summary>问题报告预览（自动附带版本 / 系统 / 脱敏日志）</summary>
          <pre data-testid="fb-preview">{preview}</pre>
        </details>
      )}
      <div className="fb-actions">
        <button type="button" className="btn primary" onClick={save}>
          保存反馈
        </button>
        <button type="button" className="btn" onClick={() => saveTextFile("quillmar-feedback.txt", preview || "（空）")}>
          导出这条
        </button>
        <button type="button" className="btn" onClick={() => saveTextFile("quillmar-feedback-all.txt", exportFeedback())}>
          导出全部反馈
        </button>
      </div>
      {message}
      {records.length > 0 && (
        <div className="fb-history" data-testid="fb-history">
          <h4>本机反馈记录（{records.length}）</h4>
          <ul>
            {records
              .slice(-HISTORY_SHOWN)
              .reverse()
              .map((r) => (
                <li key={r.id} className="fb-record">
                  <span className="fb-kind">{KIND_LABEL[r.kind] ?? r.kind}</span>
                  <span className="fb-record-title">{r.title || r.detail.slice(0, 30)}</span>
                  <button
                    type="button"
                    className="btn ghost"
                    onClick={() => {
                      removeFeedback(r.id);
                      setRecords(listFeedback());
                    }}
                  >
                    删除
                  </button>
                </li>
              ))}
          </ul>
        </div>
      )}
    </div>
  );
}
