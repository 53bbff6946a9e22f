// A book's records (marks, bookmarks) as a reader hook keeps them in its state: read again whenever they may
// have changed, the state kept as it is when they have not, so the reader is not drawn again for nothing (as
// when it opens: the records read for its first drawing are read again once it is on screen).

/** The records listed for a book. */
export interface BookRecords<T> {
  bookId: string;
  list: T[];
}

/** The records `list` read now for `bookId`, or `kept` itself when it holds the same records in the same order. */
export function recordsNow<T>(kept: BookRecords<T>, bookId: string, list: T[]): BookRecords<T> {
  const same = kept.bookId === bookId && kept.list.length === list.length && kept.list.every((r, i) => r === list[i]);
  return same ? kept : { bookId, list };
}
