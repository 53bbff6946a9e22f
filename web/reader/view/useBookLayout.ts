// Laying the book out for the box the page view paints, and keeping the reader's place across a relayout
// (a new window size, font or margin): the shown page's first line is found again in the new layout. A
// flow book takes a relayout without blocking: the reader's place at once from a provisional layout
// around it, and again in the complete layout when that lands.
import { useEffect, useRef, useState, type MutableRefObject } from "react";
import { flushSync } from "react-dom";
import { isPagedDocument, isRenderCancelled, layoutKey, renderTask, type BookDocument, type LayoutOptions } from "../../formats";
import { logRenderFailure } from "../../host/errorlog";
import { currentPixelRatio } from "../flip";
import { mark } from "../perfMarks";
import type { Box } from "./geometry";
import { storePageCount } from "./openDeps";
import type { PageCache } from "./pageCache";
import { paintKey, paintedCount } from "./usePagePainter";
import type { ReaderDocument } from "./useReaderDocument";

/** The box and options the shown pages were laid out with (applied after the layout is made). */
export interface AppliedLayout extends Box {
  key: string;
}

export interface BookLayoutInput {
  bookId: string;
  format: string;
  rd: ReaderDocument;
  measured: boolean;
  box: Box;
  opts: LayoutOptions;
  optsKey: string;
  cache: PageCache<HTMLCanvasElement>;
  theme: string;
  page: number;
  pageRef: MutableRefObject<number>;
  setPage(page: number): void;
  /** The page the view shows for a page (the left page of its spread in a two-page view). */
  shownPage?(page: number): number;
}

export function useBookLayout(input: BookLayoutInput): AppliedLayout | null {
  const { rd, measured, box: layoutBox, opts, optsKey, cache, theme, page } = input;
  const { doc, ready, openKey } = rd;
  const [applied, setApplied] = useState<AppliedLayout | null>(null);
  const appliedRef = useRef(applied);
  appliedRef.current = applied;
  const anchorRef = useRef<ReturnType<NonNullable<BookDocument["lineAtPage"]>>>(null);
  const live = useRef(input);
  live.current = input;
  const [aspectTick, setAspectTick] = useState(0);

  useEffect(() => setApplied(null), [openKey]);

  // PDFs learn their page aspects late; every size follows once they are known.
  useEffect(() => {
    const aspectReady = isPagedDocument(doc) ? doc.aspectReady : undefined;
    if (!aspectReady) return;
    let on = true;
    void aspectReady.then(() => on && setAspectTick((n) => n + 1));
    return () => {
      on = false;
    };
  }, [doc]);

  useEffect(() => {
    const d = doc;
    if (!ready || !d || !measured) return;
    const { bookId, format, setPage, pageRef } = live.current;
    // whole pixels: a page is laid out and painted for its rounded box, and a view shows it at the box's size,
    // so a fractional box would show the painted page scaled by a fraction of a pixel (its lower lines blurred)
    const box = { w: Math.round(layoutBox.w), h: Math.round(layoutBox.h) };
    const key = layoutKey({ w: box.w, h: box.h, options: opts });
    const anchor = anchorRef.current;
    const relayout = appliedRef.current !== null;
    const refresh = () => rd.setPageCount(d.pageCount);
    const clamp = (p: number) => Math.max(0, Math.min(Math.max(0, d.pageCount - 1), p));
    // once per layout: both the layout's own call-back and the render's end may report completion
    let done = false;
    const completed = () => {
      if (done) return;
      done = true;
      refresh();
      rd.setLayoutComplete(true);
      mark("qm:layout:complete");
      storePageCount(bookId, d.pageCount);
    };
    if (relayout && d.layoutAround) {
      let on = true;
      let shown = 0;
      const p = d.layoutAround(anchor, opts, box.w, box.h, () => {
        if (!on) return;
        // the reader's line again, or the line of the page turned to meanwhile
        const place = pageRef.current === shown ? anchor : (anchorRef.current ?? anchor);
        if (place && d.pageAt) setPage(clamp(d.pageAt(place)));
        completed();
      });
      // the page the view settles on, so a turn made meanwhile is told apart from the spread's own step
      shown = live.current.shownPage?.(clamp(p)) ?? clamp(p);
      setPage(shown);
      setApplied({ ...box, key });
      // a layout that was already whole (a short book) may not call back: it is complete now
      if (d.partial) {
        refresh();
        rd.setLayoutComplete(false);
      } else completed();
      requestAnimationFrame(() => mark("qm:resize:painted"));
      return () => {
        on = false;
      };
    }
    const dpr = currentPixelRatio();
    const task = renderTask((signal) => {
      const first = d.render(0, box.w, box.h, dpr, opts, () => {
        if (signal.aborted) return;
        completed();
      });
      // the page view's first paint of page 0 is this one
      cache.put(paintKey(0, box.w, box.h, dpr, optsKey, theme, paintedCount(d)), first);
      return first;
    });
    task.promise
      .then(() => {
        let p = pageRef.current;
        if (anchor && d.pageOfLine) {
          const q = d.pageOfLine(anchor);
          if (Number.isFinite(q) && q >= 0) p = q;
        }
        // committed at once, with the page view's effects that paint the page from the cache: left to
        // React's scheduler, WebKitGTK paints a frame of the reader without its page first (a whole
        // window's repaint, 30–50 ms on the CPU) before the view even asks for it
        flushSync(() => {
          setPage(clamp(p));
          setApplied({ ...box, key });
          if (d.partial) refresh();
          else completed();
        });
        if (relayout) requestAnimationFrame(() => mark("qm:resize:painted"));
      })
      .catch((err: unknown) => {
        if (isRenderCancelled(err)) return;
        const message = err instanceof Error ? err.message : String(err);
        logRenderFailure(format, 0, message.slice(0, 80));
        rd.setError(message);
      });
    return () => task.cancel();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, doc, measured, layoutBox.w, layoutBox.h, optsKey, aspectTick]);

  // The anchor of the shown page in the shown layout: a relayout maps it to its new page.
  useEffect(() => {
    anchorRef.current = ready && applied && doc?.lineAtPage ? doc.lineAtPage(page) : null;
  }, [ready, applied, doc, page, rd.pageCount]);

  return applied;
}
