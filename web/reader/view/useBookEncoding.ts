// The text encoding a TXT or Markdown book is read in: choosing another stores it on the book and opens
// the book again in it. The stored record is the one changed (the opened record may point at a copy).
import { useCallback, useEffect, useMemo, useState } from "react";
import { repo, type BookMeta } from "../../store";

export interface BookEncoding {
  /** The book as it is opened: with the chosen encoding. */
  book: BookMeta;
  /** "auto" when the book has none. */
  encoding: string;
  choose(encoding: string): void;
}

export function useBookEncoding(book: BookMeta): BookEncoding {
  const [chosen, setChosen] = useState<string | undefined>(book.encoding);
  useEffect(() => setChosen(book.encoding), [book.id, book.encoding]);
  const opened = useMemo(() => {
    if (chosen === book.encoding) return book;
    const next: BookMeta = { ...book, encoding: chosen };
    if (chosen === undefined) delete next.encoding;
    return next;
  }, [book, chosen]);
  const choose = useCallback(
    (v: string) => {
      const encoding = v === "auto" ? undefined : v;
      const stored = repo.listBooks().find((b) => b.id === book.id);
      if (stored) {
        const next: BookMeta = { ...stored, encoding };
        if (encoding === undefined) delete next.encoding;
        repo.upsertBook(next);
      }
      setChosen(encoding);
    },
    [book.id],
  );
  return { book: opened, encoding: chosen ?? "auto", choose };
}
