// Searching the open book as the user types: 350 ms after the last change of the query, the open state or
// the document, the document's own search runs once; a change meanwhile cancels the pending search, aborts
// one under way and drops its result. An answer belongs to the query and document it was made for: from
// the first render after a change (a reopened panel too) the search reads as running, never as the old or
// an empty result.
import { useEffect, useState } from "react";
import type { BookDocument, SearchHit } from "../../formats";

export const SEARCH_DELAY_MS = 350;

export interface BookSearch {
  hits: SearchHit[];
  searching: boolean;
}

interface Answer {
  doc: BookDocument | null;
  q: string;
  hits: SearchHit[];
  done: boolean;
}

const IDLE: BookSearch = { hits: [], searching: false };
const NONE: Answer = { doc: null, q: "", hits: [], done: false };

export function useBookSearch(doc: BookDocument | null, open: boolean, query: string): BookSearch {
  const [answer, setAnswer] = useState<Answer>(NONE);
  const q = query.trim();
  const active = !!q && open && !!doc;
  useEffect(() => {
    if (!active) {
      setAnswer(NONE);
      return;
    }
    // the hits shown stay while the next search runs; they no longer count as its answer
    setAnswer((a) => ({ ...a, doc, q, done: false }));
    const abort = new AbortController();
    const timer = setTimeout(() => {
      const run = typeof doc.search === "function" ? doc.search(q, abort.signal) : Promise.resolve([]);
      run.then(
        (hits) => {
          if (!abort.signal.aborted) setAnswer({ doc, q, hits, done: true });
        },
        () => {
          if (!abort.signal.aborted) setAnswer({ doc, q, hits: [], done: true });
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      abort.abort();
    };
  }, [doc, active, q]);
  if (!active) return IDLE;
  const current = answer.done && answer.doc === doc && answer.q === q;
  return { hits: answer.hits, searching: !current };
}
