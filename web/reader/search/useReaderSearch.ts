// The reader's search: the query, the hits, and the hit last jumped to (drawn on the page views' overlay).
// The panel's open state belongs to the view, which keeps the search, bookmarks and marks panels apart;
// the query and the active hit start afresh when another book opens.
import { useCallback, useEffect, useMemo, useState } from "react";
import type { BlockRange, BookDocument, SearchHit } from "../../formats";
import { hitPage, hitRange, nextHit } from "./hitPage";
import { useBookSearch } from "./useBookSearch";

export interface ReaderSearch {
  query: string;
  hits: SearchHit[];
  searching: boolean;
  /** The hit last jumped to, with the page it was shown on. */
  active: SearchHit | null;
  highlight: BlockRange | null;
  setQuery(q: string): void;
  /** Closes the panel; `dropHit` (Escape) also forgets the active hit. */
  close(dropHit?: boolean): void;
  /** Shows the hit's page, makes it the active hit and closes the panel. */
  jump(hit: SearchHit): void;
  /** Enter in the query field: jumps to the hit after the active one. */
  jumpNext(): void;
}

export interface ReaderSearchArgs {
  doc: BookDocument | null;
  openKey: unknown;
  open: boolean;
  pageCount: number;
  onJump(page: number): void;
  onClose(): void;
}

export function useReaderSearch(a: ReaderSearchArgs): ReaderSearch {
  const { doc, openKey, open, pageCount, onJump, onClose } = a;
  const [query, setQuery] = useState("");
  const [active, setActive] = useState<SearchHit | null>(null);

  useEffect(() => {
    setQuery("");
    setActive(null);
  }, [openKey]);

  const { hits, searching } = useBookSearch(doc, open, query);

  const jump = useCallback(
    (hit: SearchHit) => {
      const page = hitPage(hit, doc, pageCount);
      onJump(page);
      setActive({ ...hit, page });
      onClose();
    },
    [doc, pageCount, onJump, onClose],
  );
  const close = useCallback(
    (dropHit = false) => {
      onClose();
      if (dropHit) setActive(null);
    },
    [onClose],
  );
  const jumpNext = useCallback(() => {
    const next = searching ? null : nextHit(hits, active);
    if (next) jump(next);
  }, [searching, hits, active, jump]);
  const highlight = useMemo(() => hitRange(active), [active]);

  return { query, hits, searching, active, highlight, setQuery, close, jump, jumpNext };
}
