// The note editor: a modal with the quote and a text area. Ctrl/⌘+Enter saves, Escape or a press on the
// mask cancels; every key typed here is the editor's (also while an input method is composing).
import { useEffect, useRef } from "react";

export interface NoteEditorProps {
  quote: string;
  text: string;
  onChange(text: string): void;
  onSave(): void;
  onCancel(): void;
}

export function NoteEditor(p: NoteEditorProps): JSX.Element {
  const area = useRef<HTMLTextAreaElement>(null);
  useEffect(() => area.current?.focus(), []);
  return (
    <div className="note-mask" onPointerDown={p.onCancel}>
      <div className="note-dialog" role="dialog" aria-label="笔记" onPointerDown={(e) => e.stopPropagation()}>
        <div className="note-title">笔记</div>
        {p.quote && <blockquote className="note-quote">{p.quote}</blockquote>}
        <textarea
          ref={area}
          className="note-input"
          value={p.text}
          placeholder="写下此刻的想法……（Ctrl+Enter 保存，Esc 取消）"
          onChange={(e) => p.onChange(e.target.value)}
          onKeyDown={(e) => {
            e.stopPropagation();
            const composing = e.nativeEvent.isComposing || e.keyCode === 229;
            if (composing) return;
            if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
              e.preventDefault();
              p.onSave();
            } else if (e.key === "Escape") {
              e.preventDefault();
              p.onCancel();
            }
          }}
          onKeyUp={(e) => e.stopPropagation()}
        />
        <div className="note-actions">
          <button type="button" className="note-cancel" onClick={p.onCancel}>
            取消
          </button>
          <button type="button" className="note-save" onClick={p.onSave}>
            保存
          </button>
        </div>
      </div>
    </div>
  );
}
