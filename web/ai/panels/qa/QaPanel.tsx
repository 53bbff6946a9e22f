// Ask-the-book: questions answered from the open book's own text. The passages come from a local index
// built on the first question; a ready model answers from them in the author's voice, otherwise the
// answer is the passages' best sentences. Citations always come from the local retrieval.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import type { BookFullText } from "../../../formats";
import { detectBookDomain } from "../../domains";
import { nextFrame, StudyViewFrame } from "../../frames";
import { useDockReport, useQaAssetHint } from "./deps";
import { askBook } from "./prompt";
import { buildBookIndex, type BookIndex, type QaAnswer } from "./search";
import { QA_TEXTS as T } from "./texts";
import "./qa.css";

export interface QaPanelProps {
  bookId: string;
  title: string;
  full: BookFullText & { titleForDisplay?: string };
  onJump: (blockIdx: number) => void;
  onClose?: () => void;
  /** Pre-fills the input; it is not sent. */
  initialQuestion?: string;
}

interface Turn {
  id: number;
  q: string;
  a: QaAnswer | null;
  loading: boolean;
  err?: string;
  tip?: string;
}

const COMPOSER_MAX_PX = 96;

export function QaPanel({ bookId, title, full, onJump, onClose, initialQuestion }: QaPanelProps) {
  const [turns, setTurns] = useState<Turn[]>([]);
  const [input, setInput] = useState(initialQuestion ?? "");
  const indexRef = useRef<BookIndex | null>(null);
  const nextId = useRef(1);
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const report = useDockReport();
  const hint = useQaAssetHint(bookId);
  const domain = useMemo(() => detectBookDomain(full), [full]);
  const loading = turns.some((t) => t.loading);

  useEffect(() => {
    const list = listRef.current;
    if (list) list.scrollTop = list.scrollHeight;
  }, [turns]);

  const fit = () => {
    const el = inputRef.current;
    if (!el) return;
    el.style.height = "auto";
    // border-box: the content's height plus the borders
    el.style.height = Math.min(el.scrollHeight + el.offsetHeight - el.clientHeight, COMPOSER_MAX_PX) + "px";
  };

  async function ask(raw: string) {
    const q = raw.trim();
    if (!q || loading) return;
    const id = nextId.current++;
    setInput("");
    if (inputRef.current) inputRef.current.style.height = "";
    setTurns((ts) => [...ts, { id, q, a: null, loading: true }]);
    const settle = (patch: Partial<Turn>) => setTurns((ts) => ts.map((t) => (t.id === id ? { ...t, ...patch, loading: false } : t)));
    report(T.searching, 20);
    try {
      await nextFrame();
      indexRef.current ??= buildBookIndex(full.chapters.length ? full.chapters : [{ title: "全文", level: 1, blockIdx: 0, text: full.text }]);
      const r = await askBook(indexRef.current, q, title, { source: "provider", category: domain, assetHint: hint || undefined });
      settle({ a: r.answer, tip: r.fallbackNote ?? (r.model ? T.modelTip(r.model) : undefined) });
      report(T.done, 100);
    } catch (e) {
      const message = e instanceof Error ? e.message : String(e);
      settle({ err: T.requestFailed(message) });
      report(T.generateFailed(message), 100);
    }
    inputRef.current?.focus();
  }

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void ask(input);
    }
  };

  return (
    <StudyViewFrame embed onClose={onClose}>
      <div className="qa-panel">
        <div className="qa-list" ref={listRef}>
          {turns.length === 0 ? (
            <div className="qa-empty">
              <h3>{T.emptyTitle}</h3>
              <p>{T.emptyNote(title)}</p>
              <div className="qa-samples">
                {T.samples.map((s) => (
                  <button key={s} type="button" className="qa-sample" onClick={() => void ask(s)}>
                    {s}
                  </button>
                ))}
              </div>
            </div>
          ) : (
            turns.map((t) => <QaTurn key={t.id} turn={t} onJump={onJump} />)
          )}
        </div>
        <div className="qa-composer">
          <textarea
            ref={inputRef}
            rows={1}
            value={input}
            placeholder={T.placeholder}
            onChange={(e) => {
              setInput(e.target.value);
              fit();
            }}
            onKeyDown={onKeyDown}
          />
          <button type="button" className="btn primary qa-send" disabled={loading || !input.trim()} onClick={() => void ask(input)}>
            {T.send}
          </button>
        </div>
      </div>
    </StudyViewFrame>
  );
}

function QaTurn({ turn, onJump }: { turn: Turn; onJump: (blockIdx: number) => void }) {
  const [open, setOpen] = useState(false);
  const a = turn.a;
  return (
    <div className="qa-turn">
      <div className="qa-q">{turn.q}</div>
      <div className="qa-a">
        {turn.loading ? (
          <span className="qa-typing" role="status" aria-label={T.typing}>
            <i />
            <i />
            <i />
          </span>
        ) : null}
        {turn.err ? <div className="qa-err">{turn.err}</div> : null}
        {a ? (
          <>
            {a.insufficient || !a.text ? (
              <div className="qa-none">
                <p>{a.reason || T.nothing}</p>
                <p className="qa-hint">{T.retryHint}</p>
              </div>
            ) : (
              <div className="qa-text">{a.text}</div>
            )}
            {a.citations.slice(0, 3).map((c, i) => (
              <div key={i} className="qa-cite">
                <b>{T.source}</b>：{c.snippet}
                <span className="qa-src">
                  《{c.chapter}》#{c.blockIdx} ·{" "}
                  <button type="button" className="qa-jump" onClick={() => onJump(c.blockIdx)}>
                    {T.jump}
                  </button>
                </span>
              </div>
            ))}
            {a.contexts.length ? (
              <>
                <button type="button" className="qa-toggle" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
                  {T.contexts(open, a.contexts.length)}
                </button>
                {open ? (
                  <div className="qa-contexts">
                    {a.contexts.map((c, i) => (
                      <div key={i} className="qa-context">
                        【片段{i + 1}】{c}
                      </div>
                    ))}
                  </div>
                ) : null}
              </>
            ) : null}
            <div className="qa-meta">
              {a.mode === "external-model" ? T.modelMode : T.localMode}
              {a.citations.length ? T.citedCount(a.citations.length) : ""}
            </div>
          </>
        ) : null}
        {turn.tip ? <div className="qa-tip">{turn.tip}</div> : null}
      </div>
    </div>
  );
}
