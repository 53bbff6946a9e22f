// The phone-only deconstruct view: pick a study mode, then a book to open with the study dock on that mode.
import { useMemo, useState, type ReactElement } from "react";
import type { BookMeta } from "../../store/records";
import { useCoverUrl } from "../../ui/coverUrl";
import { LineIcon } from "../../ui/Icon";
import type { StudyTask } from "../views";

export const DECONSTRUCT_MODES: readonly { key: StudyTask; title: string; desc: string }[] = [
  { key: "analysis", title: "深度分析", desc: "论点与证据拆解" },
  { key: "mind", title: "思维导图", desc: "结构关系可视化" },
  { key: "knowledge", title: "知识框架", desc: "全书脉络一张图" },
  { key: "cards", title: "复习卡片", desc: "艾宾浩斯记忆" },
];

const MODE_ICONS: Record<StudyTask, ReactElement> = {
  analysis: (
    <>
      <circle cx="10" cy="10" r="6" />
      <path d="M14.5 14.5L20 20M7.5 8.5h5M7.5 11.5h3.5" />
    </>
  ),
  mind: (
    <>
      <circle cx="12" cy="12" r="2.6" />
      <circle cx="4.5" cy="5.5" r="1.8" />
      <circle cx="19.5" cy="5.5" r="1.8" />
      <circle cx="4.5" cy="18.5" r="1.8" />
      <circle cx="19.5" cy="18.5" r="1.8" />
      <path d="M6 7l4 3.3M18 7l-4 3.3M6 17l4-3.3M18 17l-4-3.3" />
    </>
  ),
  knowledge: (
    <>
      <rect x="9" y="3" width="6" height="4.5" rx="1" />
      <rect x="3" y="16.5" width="6" height="4.5" rx="1" />
      <rect x="15" y="16.5" width="6" height="4.5" rx="1" />
      <path d="M12 7.5v4.5M6 16.5V12h12v4.5" />
    </>
  ),
  cards: (
    <>
      <rect x="3.5" y="5" width="17" height="14" rx="2" />
      <path d="M7.5 9.5h9M7.5 12.5h9M7.5 15.5h5" />
    </>
  ),
};

export interface DeconstructViewProps {
  books: BookMeta[];
  onOpen(book: BookMeta, mode: StudyTask): void;
}

function BookThumb({ book }: { book: BookMeta }) {
  const src = useCoverUrl(book.cover);
  if (src) return <img className="dc-cover" src={src} alt="" draggable={false} />;
  return (
    <span className="dc-cover dc-cover-blank" aria-hidden="true">
      {book.title.slice(0, 1)}
    </span>
  );
}

export function DeconstructView({ books, onOpen }: DeconstructViewProps) {
  const [mode, setMode] = useState<StudyTask>("analysis");
  const selected = DECONSTRUCT_MODES.find((m) => m.key === mode)!;
  const ordered = useMemo(
    () => [...books].sort((a, b) => (b.lastReadAt ?? -Infinity) - (a.lastReadAt ?? -Infinity)),
    [books],
  );
  return (
    <div className="dc-view">
      <div className="dc-caps" role="tablist" aria-label="拆解方式">
        {DECONSTRUCT_MODES.map((m) => (
          <button
            key={m.key}
            type="button"
            role="tab"
            className={m.key === mode ? "dc-cap on" : "dc-cap"}
            aria-selected={m.key === mode}
            aria-pressed={m.key === mode}
            data-testid={`dc-cap-${m.key}`}
            title={m.desc}
            onClick={() => setMode(m.key)}
          >
            <LineIcon size={22} strokeWidth={1.7}>
              {MODE_ICONS[m.key]}
            </LineIcon>
            <span className="dc-cap-title">{m.title}</span>
            <span className="dc-cap-desc">{m.desc}</span>
          </button>
        ))}
      </div>
      <h2 className="dc-head">选一本书，开始{selected.title}</h2>
      {ordered.length === 0 ? (
        <div className="empty dc-empty">书架还是空的，先去「书架」导入一本书。</div>
      ) : (
        <div className="dc-grid">
          {ordered.map((book) => (
            <button key={book.id} type="button" className="dc-book" data-testid="dc-book" aria-label={`${selected.title}《${book.title}》`} onClick={() => onOpen(book, mode)}>
              <BookThumb book={book} />
              <span className="dc-title">{book.title}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
