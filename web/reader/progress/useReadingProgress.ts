// The reader's position keeping: the stored position is taken when the book becomes ready and restored
// once the layout can place it; page changes are saved after a short pause; leaving the book, hiding or
// unloading the page saves at once and writes the database out.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BookDocument } from "../../formats";
import { repo, saveOnHide, type BookMeta, type ProgressRecord } from "../../store";
import { pageOfLineOf } from "./anchor";
import { resolveProgressPage, saveProgress } from "./progress";

/** Pause after the last page change before the position is stored. */
export const PROGRESS_SAVE_DELAY_MS = 700;

export interface ReadingProgressArgs {
  book: BookMeta;
  /** The book's document (the PDF itself in text mode). */
  doc: BookDocument | null;
  ready: boolean;
  page: number;
  pageCount: number;
  /** Flow: the first render's layout has completed; PDF and comics: true when ready. */
  layoutComplete: boolean;
  /** The document still reports a partial layout. */
  partial?: boolean;
  textMode?: boolean;
  pdfPageOf?: (reflowPage: number) => number;
  /** Called once per opening with the page to show. */
  onRestore(page: number): void;
}

/** What the hook keeps for one opened book. */
interface Opening {
  bookId: string;
  /** The previous book's document, which the view may still pass while it switches books. */
  staleDoc: BookDocument | null;
  /** The document shown while ready; null until the book first becomes ready. */
  doc: BookDocument | null;
  /** Was ready, then stopped being ready: the position is taken again when it is ready once more. */
  unready: boolean;
  /** The stored position waiting for a complete layout; nothing is saved while it waits. */
  pending: ProgressRecord | null;
  page: number;
  pageCount: number;
  partial: boolean;
  textMode: boolean;
  pdfPageOf?: (reflowPage: number) => number;
  timer: ReturnType<typeof setTimeout> | null;
  closed: boolean;
}

const logFailure = (what: string) => (e: unknown) => console.error(`[progress] ${what}`, e);

const canSave = (o: Opening) => !o.closed && o.doc !== null && o.pending === null;

function clearTimer(o: Opening): void {
  if (o.timer !== null) clearTimeout(o.timer);
  o.timer = null;
}

function save(o: Opening): void {
  try {
    saveProgress(repo, {
      bookId: o.bookId,
      page: o.page,
      pageCount: o.pageCount,
      doc: o.doc,
      now: Date.now(),
      partial: o.partial,
      textMode: o.textMode,
      pdfPageOf: o.pdfPageOf,
    });
  } catch (e) {
    logFailure("saving the reading position failed")(e);
  }
}

/** Saves the position now and writes it to storage at once (closing, switching, hiding, unloading). */
function finalSave(o: Opening): void {
  clearTimer(o);
  if (!canSave(o)) return;
  save(o);
  // The page may be going away: the database's own hide handler ran before this one, so the position is
  // written and the image write issued here and now, not in a later task that an unload never reaches.
  saveOnHide();
}

function scheduleSave(o: Opening): void {
  clearTimer(o);
  o.timer = setTimeout(() => {
    o.timer = null;
    if (canSave(o)) save(o);
  }, PROGRESS_SAVE_DELAY_MS);
}

export function useReadingProgress(a: ReadingProgressArgs): { pending: boolean; saveNow(): void } {
  const [pending, setPending] = useState(false);
  const openingRef = useRef<Opening | null>(null);
  const onRestoreRef = useRef(a.onRestore);
  onRestoreRef.current = a.onRestore;
  const bookId = a.book.id;

  // One opening per book: the previous one is saved and closed first.
  useEffect(() => {
    const o: Opening = {
      bookId,
      staleDoc: openingRef.current?.doc ?? null,
      doc: null,
      unready: false,
      pending: null,
      page: 0,
      pageCount: 0,
      partial: false,
      textMode: false,
      timer: null,
      closed: false,
    };
    openingRef.current = o;
    setPending(false);
    return () => {
      finalSave(o);
      o.closed = true;
    };
  }, [bookId]);

  // Follows the view on every render: take the stored position, restore it, save page changes.
  useEffect(() => {
    const o = openingRef.current;
    if (!o || o.bookId !== bookId) return;
    const doc = a.doc;
    if (!a.ready || !doc || doc === o.staleDoc) {
      // no longer ready (the book is being loaded again): keep the last position, take it again when ready
      if (o.doc && !o.unready) {
        finalSave(o);
        o.unready = true;
      }
      return;
    }
    if (o.doc === null || o.unready) {
      o.doc = doc;
      o.unready = false;
      o.page = a.page;
      o.pending = repo.getProgress(bookId) ?? null;
      setPending(o.pending !== null);
      if (!o.pending) onRestoreRef.current(0);
    } else if (o.doc !== doc) {
      // another document while staying ready (PDF text mode): the view keeps its page
      o.doc = doc;
    }
    o.pageCount = a.pageCount;
    o.partial = !!a.partial;
    o.textMode = !!a.textMode;
    o.pdfPageOf = a.pdfPageOf;
    if (o.pending && a.pageCount > 0 && a.layoutComplete && !a.partial) {
      const page = resolveProgressPage({ progress: o.pending, pageTotal: a.pageCount, pageOfLine: pageOfLineOf(doc) });
      o.pending = null;
      setPending(false);
      onRestoreRef.current(page);
    }
    if (a.page !== o.page) {
      o.page = a.page;
      scheduleSave(o);
    }
  });

  useEffect(() => {
    const onLeave = () => {
      if (openingRef.current) finalSave(openingRef.current);
    };
    const onVisibility = () => {
      if (document.visibilityState === "hidden") onLeave();
    };
    window.addEventListener("pagehide", onLeave);
    window.addEventListener("beforeunload", onLeave);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.removeEventListener("pagehide", onLeave);
      window.removeEventListener("beforeunload", onLeave);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, []);

  const saveNow = useCallback(() => {
    if (openingRef.current) finalSave(openingRef.current);
  }, []);

  return { pending, saveNow };
}
