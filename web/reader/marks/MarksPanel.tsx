// The marks side panel: reading time and counts, the page-note button, an optional import area (PDF
// books), and the list of marks with jump, note, recolour and delete.
import type { ReactNode } from "react";
import { HIGHLIGHT_COLORS, hasNote, markColor, type Mark, type MarkColor } from "../../store/records";
import "./marks.css";

export const EMPTY_MARKS_TEXT = "还没有标注。点右上角「划线」开启划线模式，在书上拖拽选中文字，即可高亮或写笔记";
export const EMPTY_MARKS_PDF_TAIL = "；也可以用上方按钮把 PDF 里已有的批注导入进来。";

export interface MarksPanelProps {
  marks: Mark[];
  noteCount: number;
  readingText: string;
  pageNoteLabel: string;
  pdf: boolean;
  /** Shown between the page-note button and the list (the PDF annotation import). */
  importArea?: ReactNode;
  pageOf(m: Mark): number;
  onAddPageNote(): void;
  onJump(m: Mark): void;
  onEditNote(m: Mark): void;
  onRecolor(id: string, color: MarkColor): void;
  onDelete(id: string): void;
  onClose(): void;
  /** Signed in to the cloud account: the theme grouping and the quote card are offered. */
  signedIn?: boolean;
  onThemes?(): void;
  onCard?(m: Mark): void;
}

export function MarksPanel(p: MarksPanelProps): JSX.Element {
  return (
    <div className="mk-panel">
      <div className="mk-head">
        <span className="mk-title">{`标注 · ${p.marks.length}`}</span>
        <button type="button" className="mk-close" title="关闭标注" onClick={p.onClose}>
          ×
        </button>
      </div>
      <div className="mk-summary">{`累计阅读 ${p.readingText}·划线 ${p.marks.length} 条·笔记 ${p.noteCount} 条`}</div>
      {p.pageNoteLabel && (
        <button type="button" className="mk-page-note" onClick={p.onAddPageNote}>
          {`+ ${p.pageNoteLabel}`}
        </button>
      )}
      {p.signedIn && (
        <button type="button" className="mk-themes" onClick={p.onThemes}>
          AI 按主题归类
        </button>
      )}
      {p.importArea}
      {p.marks.length === 0 ? (
        <div className="mk-empty">{EMPTY_MARKS_TEXT + (p.pdf ? EMPTY_MARKS_PDF_TAIL : "。")}</div>
      ) : (
        <ul className="mk-list">
          {p.marks.map((m) => {
            const color = markColor(m.color);
            const noted = hasNote(m);
            return (
              <li key={m.id} className={`mark-item c-${color}`} data-id={m.id}>
                <button type="button" className="mk-jump" title="跳到标注所在页" onClick={() => p.onJump(m)}>
                  <span className="mk-chip" />
                  {noted ? <span className="mark-note">{m.note}</span> : <span className="mk-text">{m.text}</span>}
                  <span className="mk-page">{`P ${p.pageOf(m) + 1}`}</span>
                </button>
                {noted && m.text && <div className="mk-quote">{m.text}</div>}
                <div className="mk-ops">
                  <span className="mk-colors">
                    {HIGHLIGHT_COLORS.map((c) => (
                      <button
                        key={c.key}
                        type="button"
                        className={`mk-recolor c-${c.key}` + (c.key === color ? " on" : "")}
                        title={`改为${c.name}`}
                        aria-pressed={c.key === color}
                        onClick={() => p.onRecolor(m.id, c.key)}
                      />
                    ))}
                  </span>
                  {p.signedIn && (
                    <button type="button" className="mk-card" onClick={() => p.onCard?.(m)}>
                      卡片
                    </button>
                  )}
                  <button type="button" className="mk-edit" onClick={() => p.onEditNote(m)}>
                    {noted ? "编辑笔记" : "写笔记"}
                  </button>
                  <button type="button" className="mk-delete" onClick={() => p.onDelete(m.id)}>
                    删除
                  </button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
