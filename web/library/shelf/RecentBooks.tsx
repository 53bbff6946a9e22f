import { useEffect, useMemo, useState } from "react";
import { BookCover } from "../covers/BookCover";
import type { BookMeta } from "../types";
import { useShelfServices } from "./services";
import { recentBooks, recentTooltip, tilePercent, type ShelfProgress } from "./shelfLogic";

/** The strip of recently read books; clicking a tile opens it directly. */
export function RecentBooks({ onOpen, limit = 8, books }: { onOpen(book: BookMeta): void; limit?: number; books?: BookMeta[] }) {
  const svc = useShelfServices();
  const [own] = useState(() => (books ? null : svc.listBooks()));
  const list = books ?? own ?? [];
  const recent = useMemo(() => recentBooks(list, limit), [list, limit]);
  const [progress, setProgress] = useState<Map<string, ShelfProgress>>(() => new Map());
  useEffect(() => {
    setProgress(new Map(svc.listProgress().map((p) => [p.bookId, p])));
  }, [list, list.length, svc]);
  if (recent.length === 0) return null;
  return (
    <section className="recent-books">
      <h2>最近</h2>
      <div className="recent-grid">
        {recent.map((b) => {
          const pct = tilePercent(b, progress.get(b.id));
          return (
            <button key={b.id} type="button" className="recent-tile" title={recentTooltip(b)} onClick={() => onOpen(b)}>
              <BookCover book={b} variant="tile" />
              <span className="recent-scrim">
                <span className="recent-title">{b.title}</span>
                <span className="recent-bar">
                  <i style={{ width: `${pct}%` }} />
                </span>
              </span>
            </button>
          );
        })}
      </div>
    </section>
  );
}
