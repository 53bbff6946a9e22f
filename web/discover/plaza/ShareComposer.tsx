// The dialog "分享我的读书": a nickname, one of the library's books, its marks to tick, and a share text.
import { useMemo, useState } from "react";
import type { BookMeta, Mark, PlazaShare } from "../../store";
import { toggledIn } from "../../ui/sets";
import { publishCards, readNickname } from "./cards";

export interface ComposerLibrary {
  listBooks(): BookMeta[];
  listMarks(bookId: string): Mark[];
}

export interface ShareComposerProps {
  onClose(): void;
  onPublish(cards: PlazaShare[], nickname: string): void;
  library: ComposerLibrary;
}

export function ShareComposer({ onClose, onPublish, library }: ShareComposerProps) {
  const books = useMemo(() => library.listBooks(), [library]);
  const [nickname, setNickname] = useState(readNickname);
  const [bookId, setBookId] = useState("");
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [text, setText] = useState("");
  const book = books.find((b) => b.id === bookId) ?? null;
  const marks = useMemo(() => (bookId ? library.listMarks(bookId) : []), [library, bookId]);
  const canPublish = ticked.size > 0 || text.trim() !== "";

  const toggle = (id: string) => setTicked((s) => toggledIn(s, id));

  const publish = () => {
    const cards = publishCards({ nickname, book, marks: marks.filter((m) => ticked.has(m.id)), text });
    if (cards.length > 0) onPublish(cards, nickname);
  };

  return (
    <div className="modal-mask" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="modal share-composer" role="dialog" aria-label="分享我的读书" data-testid="share-composer">
        <div className="sc-head">
          <h3>分享我的读书</h3>
          <button className="panel-x" title="关闭" onClick={onClose}>
            ×
          </button>
        </div>
        <input className="sc-input" value={nickname} placeholder="在广场显示的昵称" onChange={(e) => setNickname(e.target.value)} />
        <select
          className="sc-input"
          value={bookId}
          data-testid="share-book"
          onChange={(e) => {
            setBookId(e.target.value);
            setTicked(new Set());
          }}
        >
          <option value="">— 选择一本已导入的书 —</option>
          {books.map((b) => (
            <option key={b.id} value={b.id}>
              {b.title}
            </option>
          ))}
        </select>
        {bookId &&
          (marks.length === 0 ? (
            <div className="sc-hint">这本书还没有划线或笔记，直接写句分享语也行。</div>
          ) : (
            <>
              <div className="sc-hint">勾选要分享的划线 / 笔记（可多选）：</div>
              <div className="sc-marks">
                {marks.map((m) => (
                  <label key={m.id} className={"sc-mark c-" + m.color}>
                    <input type="checkbox" checked={ticked.has(m.id)} onChange={() => toggle(m.id)} />
                    <span>{(m.note ?? "").trim() ? m.note : m.text}</span>
                  </label>
                ))}
              </div>
            </>
          ))}
        <textarea
          className="sc-input sc-text"
          value={text}
          rows={3}
          placeholder="写点此刻的想法，或为什么推荐这一段…"
          onChange={(e) => setText(e.target.value)}
        />
        <div className="sc-actions">
          <button className="btn" onClick={onClose}>
            取消
          </button>
          <button className="btn primary" disabled={!canPublish} onClick={publish} data-testid="share-publish">
            发布到广场
          </button>
        </div>
      </div>
    </div>
  );
}
