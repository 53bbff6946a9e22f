// A mark as a quote card: book title, the quote, the note and keyword tags, with a copy of the card as text.
import { useState } from "react";
import { useEscapeLayer } from "../../ui/keys";
import type { QuoteCard } from "../local/engine";
import "./dialogs.css";

/** The card as text: title, quote, note line (empty without a note) and the tags. */
export function quoteCardText(card: QuoteCard): string {
  return [`《${card.bookTitle}》`, `「${card.quote}」`, card.note ? `— ${card.note}` : "", `#${card.tags.join(" #")}`].join("\n");
}

export interface QuoteCardDialogProps {
  card: QuoteCard;
  onClose(): void;
}

export function QuoteCardDialog({ card, onClose }: QuoteCardDialogProps): JSX.Element {
  const [copied, setCopied] = useState(false);
  useEscapeLayer(true, onClose);
  const copy = async () => {
    try {
      await navigator.clipboard?.writeText(quoteCardText(card));
    } catch {
      // no clipboard here: the card stays on screen to copy by hand
    }
    setCopied(true);
  };
  return (
    <div className="ai-mask" onPointerDown={onClose}>
      <div className="ai-dialog" role="dialog" aria-label="卡片" onPointerDown={(e) => e.stopPropagation()}>
        <button type="button" className="ai-x" title="关闭" onClick={onClose}>
          ×
        </button>
        <div className="qcard">
          <div className="qcard-book">{`《${card.bookTitle}》`}</div>
          <blockquote className="qcard-quote">{card.quote}</blockquote>
          {card.note && <div className="qcard-note">{card.note}</div>}
          {card.tags.length > 0 && (
            <div className="qcard-tags">
              {card.tags.map((t) => (
                <span key={t} className="qcard-tag">{`#${t}`}</span>
              ))}
            </div>
          )}
        </div>
        <div className="ai-actions">
          <button type="button" className="btn" onClick={() => void copy()}>
            {copied ? "已复制" : "复制卡片"}
          </button>
          <button type="button" className="btn primary" onClick={onClose}>
            完成
          </button>
        </div>
      </div>
    </div>
  );
}
