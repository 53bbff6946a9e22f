// The book a creator flow works on: the shelf's books, the one asked for when it is there, else the first.
import { useState } from "react";
import { repo } from "../../store";

export const NO_BOOKS_NOTE = "书架还没有书，先去导入";

/** The shelf's books (read once) and the chosen book's id. */
export function useBookChoice(bookId?: string) {
  const [books] = useState(() => repo.listBooks());
  const [chosen, setChosen] = useState(() => (bookId && books.some((b) => b.id === bookId) ? bookId : books[0]?.id ?? ""));
  return { books, chosen, setChosen };
}

export function BookPicker({ books, chosen, onChoose, disabled }: { books: readonly { id: string; title: string }[]; chosen: string; onChoose(id: string): void; disabled?: boolean }) {
  return (
    <label className="ct-field">
      <span className="ct-label">创作对象</span>
      {books.length === 0 ? (
        <span className="ct-empty">{NO_BOOKS_NOTE}</span>
      ) : (
        <select value={chosen} disabled={disabled} onChange={(e) => onChoose(e.target.value)}>
          {books.map((b) => (
            <option key={b.id} value={b.id}>
              {b.title}
            </option>
          ))}
        </select>
      )}
    </label>
  );
}
