// The "全部" tab: every card of the book, its answer shown on a click, with its actions and the editor.
import { useState } from "react";
import type { ReviewCard } from "../../../store/records";

export interface CardGridProps {
  cards: ReviewCard[];
  editing: string | null;
  onEdit: (id: string | null) => void;
  onSave: (id: string, front: string, back: string) => void;
  onAdd: () => void;
  onToggleSuspend: (card: ReviewCard) => void;
  onDelete: (card: ReviewCard) => void;
  onJump?: (blockIdx: number) => void;
}

function footer(c: ReviewCard): string {
  const reviews = c.reps + c.lapses;
  return (
    (c.kind === "cloze" ? "填空" : "问答") +
    (c.origin === "manual" ? " · 手动" : c.origin === "ai" ? " · AI" : "") +
    (c.suspended ? " · 已暂停" : "") +
    (reviews ? " · 复习 " + reviews + " 次" : "")
  );
}

function CardEditor({ card, onSave, onCancel }: { card: ReviewCard; onSave: (front: string, back: string) => void; onCancel: () => void }) {
  const [front, setFront] = useState(card.front);
  const [back, setBack] = useState(card.back);
  return (
    <div className="rc-card rc-editing">
      <label className="rc-field">
        问题
        <textarea value={front} onChange={(e) => setFront(e.target.value)} rows={3} />
      </label>
      <label className="rc-field">
        答案
        <textarea value={back} onChange={(e) => setBack(e.target.value)} rows={3} />
      </label>
      <div className="rc-actions">
        <button type="button" className="btn primary" onClick={() => onSave(front, back)}>
          保存
        </button>
        <button type="button" className="btn ghost" onClick={onCancel}>
          取消
        </button>
      </div>
    </div>
  );
}

export function CardGrid({ cards, editing, onEdit, onSave, onAdd, onToggleSuspend, onDelete, onJump }: CardGridProps) {
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const flip = (id: string) =>
    setOpen((s) => {
      const next = new Set(s);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  return (
    <div className="rc-all">
      <div className="rc-all-head">
        <span>{"共 " + cards.length + " 张"}</span>
        <button type="button" className="btn ghost" onClick={onAdd}>
          + 手动加一张
        </button>
      </div>
      {cards.length === 0 ? (
        <p className="st-empty">还没有卡片。</p>
      ) : (
        <div className="rc-grid">
          {cards.map((c) =>
            c.id === editing ? (
              <CardEditor key={c.id} card={c} onSave={(f, b) => onSave(c.id, f, b)} onCancel={() => onEdit(null)} />
            ) : (
              <div key={c.id} className={"rc-card" + (c.suspended ? " suspended" : "")}>
                <button type="button" className="rc-face" onClick={() => flip(c.id)}>
                  <span className="rc-front">{c.front}</span>
                  {open.has(c.id) && <span className="rc-back">{c.back}</span>}
                </button>
                <div className="rc-foot">
                  <span className="rc-meta">{footer(c)}</span>
                  <span className="rc-actions">
                    <button type="button" onClick={() => onEdit(c.id)}>
                      编辑
                    </button>
                    <button type="button" onClick={() => onToggleSuspend(c)}>
                      {c.suspended ? "恢复" : "暂停"}
                    </button>
                    {c.blockIdx !== undefined && onJump && (
                      <button type="button" onClick={() => onJump(c.blockIdx!)}>
                        回原文
                      </button>
                    )}
                    <button type="button" className="danger" onClick={() => onDelete(c)}>
                      删除
                    </button>
                  </span>
                </div>
              </div>
            ),
          )}
        </div>
      )}
    </div>
  );
}
