// The painter the page views call: a page of the open document at a box and pixel ratio, from the page
// cache when it was painted already, as a task the view can call off when it no longer needs the page.
import { useCallback, useEffect, useMemo, useRef } from "react";
import { taskOf, type LayoutOptions, type RenderTask } from "../../formats";
import { currentPixelRatio } from "../flip";
import { mark } from "../perfMarks";
import { PageCache } from "./pageCache";
import type { ReaderDocument } from "./useReaderDocument";

/**
 * The page count as a painted page shows it: a partial layout's pages show no total (and keep their pictures
 * while the layout grows behind them, so the first page painted by the layout probe serves the page view),
 * and a provisional layout's pages are not the complete layout's pages of the same index.
 */
export const paintedCount = (d: { pageCount: number; partial?: boolean; provisional?: boolean }): string =>
  d.provisional ? `~${d.pageCount}` : d.partial ? "+" : `${d.pageCount}`;

/** What a painted page depends on: page, box, pixel ratio, layout, theme and page count (the footer shows it). */
export const paintKey = (p: number, w: number, h: number, dpr: number, optsKey: string, theme: string, count: number | string) =>
  [p, Math.round(w), Math.round(h), dpr, optsKey, theme, count].join("|");

export type PagePainter = (page: number, w: number, h: number) => RenderTask<HTMLCanvasElement>;

/** The last pages painted for this document; a new document starts a new cache. */
export const usePageCache = (doc: unknown): PageCache<HTMLCanvasElement> =>
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useMemo(() => new PageCache<HTMLCanvasElement>(), [doc]);

export interface PagePainterInput {
  rd: ReaderDocument;
  cache: PageCache<HTMLCanvasElement>;
  opts: LayoutOptions;
  optsKey: string;
  theme: string;
  /** The applied layout's key: a new one repaints. */
  layoutKey: string | undefined;
  pageRef: { current: number };
}

export function usePagePainter({ rd, cache, opts, optsKey, theme, layoutKey, pageRef }: PagePainterInput): PagePainter {
  const { doc, layoutComplete, openKey } = rd;
  const firstPaint = useRef(false);
  const docRef = useRef(doc);
  docRef.current = doc;
  const setPageCount = rd.setPageCount;

  useEffect(() => {
    firstPaint.current = false;
  }, [openKey]);

  const renderPage = useCallback(
    (p: number, w: number, h: number) =>
      taskOf(
        (async () => {
          const d = docRef.current;
          if (!d) throw new Error("文档尚未就绪");
          const dpr = currentPixelRatio();
          const key = paintKey(p, w, h, dpr, optsKey, theme, paintedCount(d));
          const canvas = await cache.get(key, () => d.render(p, w, h, dpr, opts));
          setPageCount(d.pageCount);
          if (!firstPaint.current && p === pageRef.current) {
            firstPaint.current = true;
            requestAnimationFrame(() => mark("qm:firstpage:painted"));
          }
          return canvas;
        })(),
      ),
    // A new identity only for a new layout or theme, and once when the layout completes (the page's running
    // footer shows the page count): it makes the page views repaint.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [layoutKey, theme, doc, cache, layoutComplete],
  );

  return renderPage;
}
