// "发布草稿箱": posts set aside for publishing, planned by day, marked posted, handed on to the metrics page.
import { useState } from "react";
import {
  DRAFT_PLATFORM_LABELS,
  DRAFT_STATUS_LABELS,
  draftCounts,
  formatDay,
  groupDrafts,
  listDrafts,
  markDraftPosted,
  parseDay,
  removeDraft,
  saveDraft,
  unmarkDraftPosted,
  type Draft,
  type DraftPlatform,
} from "../drafts";
import "./metrics.css";

const GROUPS = [
  ["overdue", "⚠️ 逾期未发"],
  ["today", "今天该发"],
  ["week", "本周计划"],
  ["later", "更晚"],
  ["unscheduled", "未排期"],
  ["posted", "已发布"],
] as const;

const DAY_MS = 24 * 60 * 60 * 1000;
const PREVIEW_CHARS = 120;

/** The first characters of the text with white-space runs collapsed. */
export const draftPreview = (text: string) => text.replace(/\s+/g, " ").trim().slice(0, PREVIEW_CHARS);

/** A planned day more than a day past, on a draft not yet posted. */
export const isLate = (d: Pick<Draft, "scheduledAt" | "status">, now: number) => d.status !== "posted" && d.scheduledAt > 0 && d.scheduledAt < now - DAY_MS;

interface EditorState {
  id?: string;
  title: string;
  platform: DraftPlatform;
  day: string;
  text: string;
  msg: string;
}

function DraftForm({ state, onChange, onSave, onCancel }: { state: EditorState; onChange(patch: Partial<EditorState>): void; onSave(): void; onCancel(): void }) {
  return (
    <div className="dr-editor" data-testid="dr-editor">
      <input placeholder="标题（一般填书名）" value={state.title} onChange={(e) => onChange({ title: e.target.value })} />
      <div className="dr-editor-row">
        <div className="dr-platforms" role="group" aria-label="平台">
          {Object.entries(DRAFT_PLATFORM_LABELS).map(([v, label]) => (
            <button key={v} type="button" className={"seg-btn" + (state.platform === v ? " on" : "")} aria-pressed={state.platform === v} onClick={() => onChange({ platform: v as DraftPlatform })}>
              {label}
            </button>
          ))}
        </div>
        <input type="date" aria-label="计划日" value={state.day} onChange={(e) => onChange({ day: e.target.value })} />
      </div>
      <textarea rows={10} placeholder="把导出的文案粘贴到这里，或直接手写。" value={state.text} onChange={(e) => onChange({ text: e.target.value })} />
      {state.msg && <p className="dr-msg">{state.msg}</p>}
      <div className="dr-actions">
        <button type="button" className="btn primary" onClick={onSave}>
          保存
        </button>
        <button type="button" className="btn" onClick={onCancel}>
          取消
        </button>
        {state.day && (
          <button type="button" className="btn ghost" onClick={() => onChange({ day: "" })}>
            清除排期
          </button>
        )}
      </div>
    </div>
  );
}

export function DraftsBox({ onGoMetrics }: { onGoMetrics?(draft: Draft): void }) {
  const [drafts, setDrafts] = useState<Draft[]>(listDrafts);
  const [editor, setEditor] = useState<EditorState | null>(null);
  const [msg, setMsg] = useState("");
  const [postedTip, setPostedTip] = useState<Draft | null>(null);
  const now = Date.now();
  const due = draftCounts(now).due;
  const groups = groupDrafts(drafts, now);
  const refresh = (text: string) => {
    setDrafts(listDrafts());
    setMsg(text);
  };

  const openNew = () => setEditor({ title: "", platform: "xiaohongshu", day: formatDay(Date.now()), text: "", msg: "" });
  const openEdit = (d: Draft) => setEditor({ id: d.id, title: d.title, platform: d.platform, day: formatDay(d.scheduledAt), text: d.text, msg: "" });
  const save = () => {
    if (!editor) return;
    const text = editor.text.trim();
    if (!text) return setEditor({ ...editor, msg: "正文不能为空" });
    saveDraft({ id: editor.id, title: editor.title.trim() || "未命名草稿", text, platform: editor.platform, scheduledAt: parseDay(editor.day) });
    setEditor(null);
    setPostedTip(null);
    refresh("已保存");
  };
  // the editor for a new draft sits at the top; for a stored one it takes the place of its row
  const form = (state: EditorState) => <DraftForm state={state} onChange={(patch) => setEditor({ ...state, ...patch })} onSave={save} onCancel={() => setEditor(null)} />;

  const markPosted = (d: Draft) => {
    markDraftPosted(d.id);
    setPostedTip(d);
    refresh("已标记发布");
  };
  const unmark = (d: Draft) => {
    unmarkDraftPosted(d.id);
    refresh("已撤回为未发");
  };
  const remove = (d: Draft) => {
    if (!window.confirm("删除这条草稿？不可恢复。")) return;
    removeDraft(d.id);
    refresh("已删除");
  };

  const writingNew = editor !== null && editor.id === undefined;
  return (
    <div className="dr-page" data-testid="drafts-box">
      <div className="mx-head">
        <div>
          <h3>发布草稿箱</h3>
          <p className="mx-dim">
            {drafts.length ? `共 ${drafts.length} 条` : "还没有草稿"}
            {due > 0 && ` · ${due} 条待发`}
          </p>
        </div>
        <button type="button" className="btn primary" disabled={writingNew} onClick={openNew}>
          + 新建草稿
        </button>
      </div>
      {due > 0 && <p className="dr-due">有 {due} 条稿已到计划日，别忘了发。</p>}
      {msg && (
        <p className="mx-msg" role="status">
          {msg}
        </p>
      )}
      {postedTip && (
        <div className="dr-tip" data-testid="dr-posted-tip">
          <span>《{postedTip.title || "未命名"}》已标记发布。</span>
          {onGoMetrics && (
            <button
              type="button"
              className="btn primary"
              onClick={() => {
                setPostedTip(null);
                onGoMetrics(postedTip);
              }}
            >
              去录入数据 →
            </button>
          )}
          <button type="button" className="icon-btn" aria-label="关闭" onClick={() => setPostedTip(null)}>
            ×
          </button>
        </div>
      )}
      {writingNew && form(editor)}
      {drafts.length === 0 && !writingNew && <p className="mx-empty">在「导出 → 平台模板」里生成文案后点「存入草稿箱」，或在上面新建一条。</p>}
      {GROUPS.map(([key, title]) => {
        const list = groups[key];
        if (!list.length) return null;
        return (
          <section key={key} className="dr-group" data-group={key}>
            <h4 className={key === "overdue" ? "danger" : undefined}>
              {title} <span className="mx-dim">{list.length}</span>
            </h4>
            {list.map((d) =>
              editor && editor.id === d.id ? (
                <div key={d.id}>{form(editor)}</div>
              ) : (
                <div key={d.id} className="dr-row" data-testid="dr-row">
                  <div className="dr-row-head">
                    <strong>{d.title || "未命名草稿"}</strong>
                    <span className={"dr-status " + d.status}>{DRAFT_STATUS_LABELS[d.status] ?? d.status}</span>
                    <span className="mx-tag">{DRAFT_PLATFORM_LABELS[d.platform] ?? d.platform}</span>
                    {d.scheduledAt > 0 && <span className={"dr-day" + (isLate(d, now) ? " late" : "")}>{formatDay(d.scheduledAt)}</span>}
                    <span className="mx-dim">{d.text.length} 字</span>
                  </div>
                  <p className="dr-preview">{draftPreview(d.text)}</p>
                  <div className="dr-actions">
                    <button type="button" className="btn ghost" onClick={() => openEdit(d)}>
                      编辑
                    </button>
                    {d.status === "posted" ? (
                      <button type="button" className="btn ghost" onClick={() => unmark(d)}>
                        撤回
                      </button>
                    ) : (
                      <button type="button" className="btn ghost" onClick={() => markPosted(d)}>
                        标记已发
                      </button>
                    )}
                    <button type="button" className="btn ghost danger" onClick={() => remove(d)}>
                      删除
                    </button>
                  </div>
                </div>
              ),
            )}
          </section>
        );
      })}
    </div>
  );
}
