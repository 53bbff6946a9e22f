import { useEffect, useRef, type MouseEvent, type TouchEvent } from "react";
import { BookCover } from "../covers/BookCover";
import { formatBadge } from "../covers/title";
import type { BookMeta } from "../types";
import { cardPercent, formatBookSize, type ShelfProgress } from "./shelfLogic";

export const LONG_PRESS_MS = 450;

export interface ShelfCardProps {
  book: BookMeta;
  progress: ShelfProgress | undefined;
  problem: string | undefined;
  phone: boolean;
  onOpen(book: BookMeta, card: HTMLElement): void;
  onMenu(book: BookMeta, x: number, y: number): void;
}

export function ShelfCard({ book, progress, problem, phone, onOpen, onMenu }: ShelfCardProps) {
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const fired = useRef(false);
  const pct = cardPercent(book, progress);
  const cancel = () => clearTimeout(timer.current);
  useEffect(() => () => clearTimeout(timer.current), []);

  const onTouchStart = (_e: TouchEvent) => {
    if (!phone) return;
    cancel();
    timer.current = setTimeout(() => {
      fired.current = true;
      onMenu(book, window.innerWidth / 2, window.innerHeight / 2);
      if (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") navigator.vibrate(12);
    }, LONG_PRESS_MS);
  };
  const onClick = (e: MouseEvent<HTMLDivElement>) => {
    if (fired.current) {
      fired.current = false;
      return;
    }
    onOpen(book, e.currentTarget);
  };
  const sub = book.author || formatBookSize(book.size);

  return (
    <div
      className="book-card"
      tabIndex={0}
      data-testid="shelf-book"
      data-book-id={book.id}
      data-book-title={book.title}
      onClick={onClick}
      onKeyDown={(e) => {
        if (e.key === "Enter") onOpen(book, e.currentTarget);
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        onMenu(book, e.clientX, e.clientY);
      }}
      onTouchStart={onTouchStart}
      onTouchEnd={cancel}
      onTouchMove={cancel}
    >
      <BookCover book={book} />
      {phone ? (
        <div className="card-cap">
          <div className="cap-title">{book.title}</div>
          <div className="cap-bar">
            <i style={{ width: `${pct}%` }} />
          </div>
          <div className="cap-pct">{pct}%</div>
        </div>
      ) : (
        <div className="card-veil">
          <div className="veil-title">{book.title}</div>
          <span className="veil-fmt">{formatBadge(book.format)}</span>
          <div className="veil-sub">
            {sub}
            {progress ? ` · ${pct}%` : ""}
          </div>
          {pct > 0 && (
            <div className="card-bar">
              <i style={{ width: `${pct}%` }} />
            </div>
          )}
        </div>
      )}
      {problem && (
        <span className="card-broken" title={problem}>
          !
        </span>
      )}
    </div>
  );
}
