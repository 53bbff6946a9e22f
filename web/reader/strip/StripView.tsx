// A fixed-layout book as one continuous column of pages, scrolled like a webtoon or a long PDF. Only the
// pages near the viewport exist as canvases; heights start from an estimated aspect and follow each
// page's true aspect once known, the view held still meanwhile. The page under the middle line is
// reported, and the scroll position saved.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { isRenderCancelled } from "../../formats";
import { canvasPixels, drawFitted, useDevicePixelRatio, type PagePainter } from "../flip";
import { aspectChanged, initialTop, pageAtY, renderWindow, stripGround, stripLayout, STRIP_MIN_PAGE_H } from "./stripLayout";
import { releaseCanvas, StripImages } from "./stripImages";
import "./strip.css";

export interface StripViewProps {
  pageCount: number;
  /** The page the host wants shown; a change scrolls to it. */
  page: number;
  onPageChange(page: number): void;
  renderPage: PagePainter;
  /** The viewport's height, CSS pixels. */
  boxH: number;
  /** The estimated page aspect (width ÷ height) for pages not yet measured. */
  aspect: number;
  pageW: number;
  theme: string;
  /** A page's true aspect once known. */
  pageAspect?(page: number): number | undefined;
  initialScrollTop?: number;
  onScrollSave?(top: number): void;
  /** Pixels of rendered pages kept at most (tests lower it). */
  imageBudget?: number;
}

const SAVE_DELAY_MS = 400;
const REPORT_DELAY_MS = 180;
const TYPING_TAGS = new Set(["INPUT", "TEXTAREA", "SELECT"]);

export function StripView(props: StripViewProps): JSX.Element {
  const { pageCount, page, renderPage, boxH, aspect, pageW, theme, pageAspect } = props;
  const live = useRef(props);
  live.current = props;
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  // `version` counts finished render batches (the canvases repaint); `measures` counts learned aspects
  // (the pages are laid out again)
  const [version, setVersion] = useState(0);
  const bump = () => setVersion((v) => v + 1);
  const [measures, setMeasures] = useState(0);

  const measured = useRef(new Map<number, number>());
  const images = useRef<StripImages | null>(null);
  images.current ??= new StripImages(props.imageBudget, releaseCanvas);
  const inProgress = useRef(new Set<number>());
  const anchor = useRef<{ page: number; top: number } | null>(null);
  const initialDone = useRef(false);
  /** The stored position was just restored (the reader's place may follow). */
  const restored = useRef(false);
  const lastKnown = useRef(page);
  const widthGen = useRef(0);
  const mounted = useRef(new Map<number, HTMLCanvasElement>());
  const painted = useRef(new WeakMap<HTMLCanvasElement, string>());

  const layout = useMemo(
    () => stripLayout(pageCount, pageW, aspect, (i) => measured.current.get(i)),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [pageCount, pageW, aspect, measures],
  );
  const layoutRef = useRef(layout);
  layoutRef.current = layout;
  const [first, last] = renderWindow(layout, scrollTop, boxH);

  // A new width: every page renders again (measured aspects stay).
  const width = Math.round(pageW);
  const widthSeen = useRef(width);
  if (widthSeen.current !== width) {
    widthSeen.current = width;
    widthGen.current++;
    images.current.clear();
    inProgress.current.clear();
  }

  // Rendering the window's pages that have no image, together.
  useEffect(() => {
    const cache = images.current!;
    const now = performance.now();
    const batch: number[] = [];
    for (let i = first; i <= last; i++) if (!cache.has(i) && !inProgress.current.has(i) && cache.mayRender(i, now)) batch.push(i);
    if (!batch.length) return;
    for (const i of batch) inProgress.current.add(i);
    const gen = widthGen.current;
    const w = pageW;
    const near = (first + last) / 2;
    let remeasured = false;
    void Promise.all(
      batch.map(async (i) => {
        const h = layoutRef.current.heights[i];
        const used = layoutRef.current.aspects[i];
        try {
          const img = await renderPage(i, w, h).promise;
          if (gen !== widthGen.current) return;
          const copy = document.createElement("canvas");
          copy.width = Math.max(1, img.width);
          copy.height = Math.max(1, img.height);
          copy.getContext("2d")?.drawImage(img as CanvasImageSource, 0, 0);
          const kept = cache.get(i);
          if (!kept || kept.width !== copy.width || kept.height !== copy.height) cache.put(i, copy, near);
          else releaseCanvas(copy);
          const real = live.current.pageAspect?.(i);
          if (aspectChanged(used, real)) {
            // the page at the viewport's top stays where it is on the screen
            const top = scroller.current?.scrollTop ?? 0;
            const held = anchor.current?.page ?? pageAtY(layoutRef.current, top + 1);
            anchor.current = { page: held, top: layoutRef.current.tops[held] };
            measured.current.set(i, real!);
            cache.drop(i);
            remeasured = true;
          }
        } catch (err) {
          if (gen !== widthGen.current || isRenderCancelled(err)) return;
          const delay = cache.failed(i, performance.now());
          if (delay !== null) setTimeout(bump, delay + 10);
        } finally {
          if (gen === widthGen.current) inProgress.current.delete(i);
        }
      }),
    ).then(() => {
      if (gen !== widthGen.current) return;
      if (remeasured) setMeasures((m) => m + 1);
      bump();
    });
    // a retry's timer outlives the effect on purpose: it only asks for another look
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [first, last, layout, renderPage, pageAspect, width, version]);

  // Keeping the view still when pages above change height, then the first restore of the position.
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const a = anchor.current;
    if (a) {
      anchor.current = null;
      const moved = (layout.tops[a.page] ?? a.top) - a.top;
      if (Math.abs(moved) > 0.5) el.scrollTop += moved;
    }
    if (!initialDone.current && layout.column > 0) {
      initialDone.current = true;
      const top = initialTop(live.current.initialScrollTop ?? 0, layout.column, boxH);
      if (top !== null) {
        el.scrollTop = top;
        restored.current = true;
      }
    }
    if (el.scrollTop !== scrollTop) setScrollTop(el.scrollTop);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [layout]);

  // The host asks for a page: go there at once.
  useLayoutEffect(() => {
    if (page === lastKnown.current) return;
    lastKnown.current = page;
    const el = scroller.current;
    const L = layoutRef.current;
    // the page under the middle line already, or the reader's place arriving just after the stored
    // position was restored and lying in view: the position stays
    const wasRestored = restored.current;
    restored.current = false;
    if (el && L.tops.length) {
      const top = el.scrollTop;
      const inView = L.tops[page] < top + live.current.boxH && L.tops[page] + L.heights[page] > top;
      if (pageAtY(L, top + live.current.boxH / 2) === page || (wasRestored && inView)) return;
    }
    const top = layoutRef.current.tops[Math.max(0, Math.min(page, layoutRef.current.tops.length - 1))];
    if (el && top !== undefined) el.scrollTop = top;
  }, [page]);

  // Reporting the page under the middle line once the scrolling rests.
  useEffect(() => {
    if (!layout.tops.length) return;
    const t = setTimeout(() => {
      const p = pageAtY(layout, scrollTop + boxH / 2);
      if (p === lastKnown.current) return;
      lastKnown.current = p;
      live.current.onPageChange(p);
    }, REPORT_DELAY_MS);
    return () => clearTimeout(t);
  }, [scrollTop, boxH, layout]);

  // Saving the position 400 ms after the last scroll, and on the way out.
  const topRef = useRef(0);
  const saveTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(
    () => () => {
      clearTimeout(saveTimer.current);
      if (initialDone.current) live.current.onScrollSave?.(topRef.current);
      images.current?.clear();
    },
    [],
  );
  const onScroll = () => {
    const top = scroller.current?.scrollTop ?? 0;
    topRef.current = top;
    setScrollTop(top);
    clearTimeout(saveTimer.current);
    saveTimer.current = setTimeout(() => live.current.onScrollSave?.(topRef.current), SAVE_DELAY_MS);
  };

  // Keys on the window, ahead of everything else.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      const tag = (target?.tagName ?? "").toUpperCase();
      if (TYPING_TAGS.has(tag) || target?.isContentEditable) return;
      const el = scroller.current;
      if (!el) return;
      const h = live.current.boxH;
      // a focused button keeps Space and Enter
      if ((e.key === " " || e.key === "Enter") && tag === "BUTTON") return;
      switch (e.key) {
        case " ":
        case "Enter":
        case "ArrowDown":
        case "PageDown":
        case "ArrowRight":
          e.preventDefault();
          e.stopPropagation();
          el.scrollTop += 0.9 * h;
          break;
        case "ArrowUp":
        case "PageUp":
        case "ArrowLeft":
          e.preventDefault();
          e.stopPropagation();
          el.scrollTop -= 0.9 * h;
          break;
        case "Home":
          e.preventDefault();
          el.scrollTop = 0;
          break;
        case "End":
          e.preventDefault();
          el.scrollTop = layoutRef.current.column;
          break;
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  // Painting the mounted canvases: the ground, and the page's image when it is kept.
  const ratio = useDevicePixelRatio();
  const { scale } = canvasPixels(ratio, pageW, boxH);
  const ground = stripGround(theme);
  useLayoutEffect(() => {
    for (const [i, canvas] of mounted.current) {
      const img = images.current!.get(i) ?? null;
      const h = layout.heights[i] ?? STRIP_MIN_PAGE_H;
      const pw = Math.max(1, Math.round(pageW * scale));
      const ph = Math.max(1, Math.round(h * scale));
      const stamp = `${pw}x${ph}|${ground}|${img ? `${img.width}x${img.height}` : "-"}|${version}`;
      if (painted.current.get(canvas) === stamp) continue;
      painted.current.set(canvas, stamp);
      if (canvas.width !== pw) canvas.width = pw;
      if (canvas.height !== ph) canvas.height = ph;
      drawFitted(canvas, img, ground);
    }
  });

  const pages: JSX.Element[] = [];
  for (let i = first; i <= last; i++) {
    pages.push(
      <canvas
        key={i}
        ref={(el) => {
          if (el) mounted.current.set(i, el);
          else mounted.current.delete(i);
        }}
        className="strip-view-page"
        data-page={i}
        style={{ top: layout.tops[i], height: layout.heights[i], width: pageW }}
      />,
    );
  }

  return (
    <div ref={scroller} className="strip-view" data-theme={theme} data-kept-px={images.current.pixels} onScroll={onScroll}>
      <div className="strip-view-sizer" style={{ height: layout.column, width: pageW }}>
        {pages}
      </div>
    </div>
  );
}
