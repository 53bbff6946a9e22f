// The per-book choice of domain ("auto" or a domain id), kept in local storage, and the hook that gives
// the domain in force.
import { useCallback, useEffect, useMemo, useState } from "react";
import type { BookFullText } from "../../formats/types";
import { detectBookDomain } from "./detect";
import { isDomainId, type DomainId } from "./table";

export type BookTag = "auto" | DomainId;

export const BOOK_TAG_KEY_PREFIX = "qm.bookTag.";

type StorageLike = Pick<Storage, "getItem" | "setItem">;

function defaultStorage(): StorageLike | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** The stored choice; a missing, unreadable or unknown value reads as "auto". */
export function getBookTag(bookId: string, storage: StorageLike | null = defaultStorage()): BookTag {
  try {
    const v = storage?.getItem(BOOK_TAG_KEY_PREFIX + bookId);
    return isDomainId(v) ? v : "auto";
  } catch {
    return "auto";
  }
}

export function setBookTag(bookId: string, value: BookTag, storage: StorageLike | null = defaultStorage()): void {
  try {
    storage?.setItem(BOOK_TAG_KEY_PREFIX + bookId, value);
  } catch {
    // storage unavailable: the choice lasts as long as the panel's state
  }
}

export interface BookDomainState {
  /** The domain in force: the stored choice, or the detected domain while the choice is "auto". */
  cat: DomainId;
  auto: DomainId;
  tag: BookTag;
  setTag: (value: BookTag) => void;
}

export function useBookDomain(
  bookId: string,
  full: (BookFullText & { titleForDisplay?: string }) | null | undefined,
): BookDomainState {
  const auto = useMemo<DomainId>(() => (full ? detectBookDomain(full) : "business"), [full]);
  const [tag, setTagState] = useState<BookTag>(() => getBookTag(bookId));
  useEffect(() => setTagState(getBookTag(bookId)), [bookId]);
  const setTag = useCallback(
    (value: BookTag) => {
      setTagState(value);
      setBookTag(bookId, value);
    },
    [bookId],
  );
  return { cat: tag === "auto" ? auto : tag, auto, tag, setTag };
}
