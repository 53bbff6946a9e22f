// The draft editor: the text of one post in progress, kept on the device under the caller's storage key,
// saved 500 ms after the last change, with snapshots, quote and image insertion, replace requests from the
// compliance card and the cloud service's polishing modes.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  IMAGE_MARKER,
  POLISH_MODES,
  appendSnippet,
  applyReplace,
  chipLabel,
  countChars,
  draftLimit,
  imageBreaks,
  quoteSnippet,
  readDraftText,
  readVersions,
  removeDraftText,
  takeSnapshot,
  versionPreview,
  versionTime,
  writeDraftText,
  type DraftVersion,
  type ReplaceRequest,
} from "./editorText";
import { usePolish, type PolishCall } from "./usePolish";
import "./drafts.css";

export interface DraftEditorProps {
  /** The caller's generated text; it replaces the text while the user has not changed it. */
  generated: string;
  /** A platform id: sets the length limit. */
  platform: string;
  /** The suffix of the local-storage keys of the text and its snapshots. */
  storageKey: string;
  /** Texts offered as quote chips. */
  quotes?: readonly string[];
  /** Called with the current text after every change, and once at mount. */
  onTextChange?: (text: string) => void;
  /** Applied once per token. */
  replaceRequest?: ReplaceRequest | null;
  /** The polishing call (the cloud service's unless a test gives another). */
  polish?: PolishCall;
}

const AUTOSAVE_MS = 500;

export function DraftEditor({ generated, platform, storageKey, quotes = [], onTextChange, replaceRequest, polish }: DraftEditorProps) {
  const [start] = useState(() => readDraftText(storageKey));
  const [text, setText] = useState(start ?? generated);
  const [restored, setRestored] = useState(start !== null);
  const [view, setView] = useState<"preview" | "edit">("preview");
  const [versions, setVersions] = useState<DraftVersion[]>(() => readVersions(storageKey));
  const [showVersions, setShowVersions] = useState(false);
  const [saved, setSaved] = useState(false);
  const { running, result, error, start: startPolish, stop, close } = usePolish(polish);

  const textRef = useRef(text);
  textRef.current = text;
  const keyRef = useRef(storageKey);
  keyRef.current = storageKey;
  const area = useRef<HTMLTextAreaElement>(null);

  const snapshot = useCallback((t: string) => setVersions(takeSnapshot(keyRef.current, t)), []);

  // every text goes to the caller, the first one too
  const onChange = useRef(onTextChange);
  onChange.current = onTextChange;
  useEffect(() => {
    onChange.current?.(text);
  }, [text]);

  // a new generated text replaces one the user has not touched
  const lastGenerated = useRef(generated);
  useEffect(() => {
    const previous = lastGenerated.current;
    if (previous === generated) return;
    lastGenerated.current = generated;
    if (textRef.current === previous) setRestored(false);
    // decided on the text as it will be: an earlier replacement may still wait behind a keystroke's render
    setText((t) => (t === previous ? generated : t));
  }, [generated]);

  // autosave after a pause in the changes; a pending save is written when the editor closes
  const stored = useRef({ text, key: storageKey });
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    if (stored.current.text === text && stored.current.key === storageKey) return;
    const write = () => {
      pending.current = null;
      writeDraftText(storageKey, text);
      stored.current = { text, key: storageKey };
      setSaved(true);
    };
    pending.current = setTimeout(write, AUTOSAVE_MS);
    return () => {
      if (pending.current) clearTimeout(pending.current);
      pending.current = null;
    };
  }, [text, storageKey]);
  useEffect(
    () => () => {
      const { text: t, key } = stored.current;
      if (t !== textRef.current || key !== keyRef.current) writeDraftText(keyRef.current, textRef.current);
    },
    [],
  );
  useEffect(() => {
    setVersions(readVersions(storageKey));
  }, [storageKey]);

  // replace requests, once per token
  const handled = useRef(new Set<string | number>());
  useEffect(() => {
    if (!replaceRequest || handled.current.has(replaceRequest.token)) return;
    handled.current.add(replaceRequest.token);
    snapshot(textRef.current);
    setText(applyReplace(textRef.current, replaceRequest));
    setView("edit");
  }, [replaceRequest, snapshot]);

  const insert = (snippet: (before: string) => string) => {
    const el = area.current;
    if (view !== "edit" || !el) {
      setText((t) => appendSnippet(t, snippet("")));
      return;
    }
    const [from, to] = [el.selectionStart, el.selectionEnd];
    const before = text.slice(0, from);
    const piece = snippet(before);
    setText(before + piece + text.slice(to));
    const caret = from + piece.length;
    requestAnimationFrame(() => {
      el.focus();
      el.setSelectionRange(caret, caret);
    });
  };

  const regenerate = () => {
    snapshot(text);
    removeDraftText(storageKey);
    stored.current = { text: generated, key: storageKey };
    setText(generated);
    setRestored(false);
    close();
  };

  const rollBack = (v: DraftVersion) => {
    snapshot(text);
    setText(v.text);
    setShowVersions(false);
  };

  const applyPolish = () => {
    if (!result) return;
    snapshot(text);
    setText(result.text);
    close();
    setView("edit");
  };

  const limit = draftLimit(platform);
  const count = countChars(text);
  return (
    <div className="de-root" data-testid="draft-editor">
      <div className="de-head">
        <div className="de-seg" role="tablist">
          {(["preview", "edit"] as const).map((v) => (
            <button key={v} type="button" role="tab" aria-selected={view === v} className={view === v ? "on" : ""} onClick={() => setView(v)}>
              {v === "preview" ? "预览" : "编辑"}
            </button>
          ))}
        </div>
        <span className={"de-count" + (limit && count > limit ? " over" : "")} data-testid="de-count">
          {count}
          {limit ? ` / ${limit}` : ""} 字
        </span>
        {saved && <span className="de-saved">已自动保存</span>}
      </div>

      {view === "preview" ? (
        <div className="de-preview">
          {restored && <p className="de-hint">已恢复上次编辑的草稿；如需按当前设置重排，点下方「重新生成」。</p>}
          {text ? <pre className="de-pre">{text}</pre> : <p className="de-empty">（暂无内容）</p>}
        </div>
      ) : (
        <textarea
          ref={area}
          className="de-area"
          spellCheck={false}
          placeholder="在这里改稿：去 AI 味、加自己的话、调整顺序…"
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
      )}

      <div className="de-row">
        <span className="de-label">插入</span>
        <button type="button" className="de-chip" title="在光标处插一个 ![图片] 标记（图片随后在导出面板里选）" onClick={() => insert((b) => imageBreaks(b) + IMAGE_MARKER)}>
          插图
        </button>
        {quotes.map((q, i) => (
          <button key={i} type="button" className="de-chip" title={q} onClick={() => insert(() => quoteSnippet(q))}>
            {chipLabel(q)}
          </button>
        ))}
      </div>

      <div className="de-row">
        <button type="button" className="de-btn" onClick={regenerate}>
          重新生成
        </button>
        <button type="button" className="de-btn" onClick={() => snapshot(text)}>
          保存快照
        </button>
        <button type="button" className="de-btn" aria-expanded={showVersions} onClick={() => setShowVersions((s) => !s)}>
          历史{versions.length ? `（${versions.length}）` : ""}
        </button>
      </div>
      {showVersions && (
        <div className="de-versions" data-testid="de-versions">
          {versions.length === 0 ? (
            <p className="de-empty">还没有快照。点「保存快照」或应用润色时会自动记录。</p>
          ) : (
            versions.map((v, i) => (
              <div key={`${v.at}-${i}`} className="de-version">
                <span className="de-vtime">{versionTime(v.at)}</span>
                <span className="de-vtext">{versionPreview(v.text)}</span>
                <button type="button" className="de-link" onClick={() => rollBack(v)}>
                  回滚
                </button>
              </div>
            ))
          )}
        </div>
      )}

      <div className="de-row">
        <span className="de-label">AI 润色</span>
        {POLISH_MODES.map((m) => (
          <button key={m.id} type="button" className="de-chip" disabled={running !== null} onClick={() => void startPolish(m.id, text)}>
            {running === m.id ? "润色中…" : m.label}
          </button>
        ))}
        {running && (
          <button type="button" className="de-btn" onClick={stop}>
            停止
          </button>
        )}
      </div>
      {error && <p className="de-error">{error}</p>}
      {result && (
        <div className="de-result" data-testid="de-result">
          <div className="de-label">润色结果</div>
          <pre className="de-pre">{result.text || "（等待模型输出…）"}</pre>
          <div className="de-row">
            <button type="button" className="de-btn" onClick={close}>
              放弃
            </button>
            <button type="button" className="de-btn primary" disabled={running !== null || !result.text.trim()} onClick={applyPolish}>
              应用到正文
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
