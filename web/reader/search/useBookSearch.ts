// Searching the open book as the user types: 350 ms after the last change of the query, the open state or
// the document, the document's own search runs once; a change meanwhile cancels the pending search, aborts
// one under way and drops its result.
import { useEffect, useState } from "react";
import type { BookDocument, SearchHit } from "../../formats";

export const SEARCH_DELAY_MS = 350;

export interface BookSearch {
  hits: SearchHit[];
  searching: boolean;
}

const IDLE: BookSearch = { hits: [], searching: false };

export function useBookSearch(doc: BookDocument | null, open: boolean, query: string): BookSearch {
  const [state, setState] = useState<BookSearch>(IDLE);
  const q = query.trim();
  useEffect(() => {
    if (!q || !open || !doc) {
      setState(IDLE);
      return;
    }
    setState((s) => ({ hits: s.hits, searching: true }));
    const abort = new AbortController();
    const timer = setTimeout(() => {
      const run = typeof doc.search === "function" ? doc.search(q, abort.signal) : Promise.resolve([]);
      run.then(
        (hits) => {
          if (!abort.signal.aborted) setState({ hits, searching: false });
        },
        () => {
          if (!abort.signal.aborted) setState(IDLE);
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      abort.abort();
    };
  }, [doc, open, q]);
  return state;
}
