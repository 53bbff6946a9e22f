// The selection engine: pointer input, a tap or a long press on a page canvas becomes a selection span on
// that page, with handle positions and a handle drag where the document can select across blocks; every
// finished selection is reported with its text. It also repaints each page's overlay (marks, search hit,
// selection).
import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { HitPoint, SelectionSpan } from "../../formats";
import { OverlayPainter } from "./overlay";
import { blockText, isEmptySpan, sameSpan, spanFromPoints, textOfSelection, wordRangeAt } from "./selectionText";
import type {
  LoupeSource,
  SelectionEngine,
  SelectionEngineOptions,
  SelectionHandles,
  SelectionLayer,
  SelectionPointerHandler,
  ViewportPoint,
} from "./types";

interface Located {
  layer: SelectionLayer;
  /** The point in the layer's page box, CSS pixels. */
  x: number;
  y: number;
  rect: DOMRect;
}

/** The first layer whose canvas's on-screen rectangle holds the point (edges included). */
export function locatePoint(layers: readonly SelectionLayer[], x: number, y: number): Located | null {
  for (const layer of layers) {
    if (!layer.canvas) continue;
    const rect = layer.canvas.getBoundingClientRect();
    if (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) continue;
    // the canvas shows the page box; should it be drawn at another size, points scale with it
    const sx = rect.width > 0 ? layer.w / rect.width : 1;
    const sy = rect.height > 0 ? layer.h / rect.height : 1;
    return { layer, x: (x - rect.left) * sx, y: (y - rect.top) * sy, rect };
  }
  return null;
}

interface EngineState {
  selection: SelectionSpan | null;
  page: number;
  anchor: HitPoint | null;
  /** The page of the surface on which the selection began. */
  activePage: number;
  selecting: boolean;
  last: ViewportPoint;
}

const fresh = (): EngineState => ({ selection: null, page: -1, anchor: null, activePage: -1, selecting: false, last: { x: 0, y: 0 } });

export function useTextSelection(o: SelectionEngineOptions): SelectionEngine {
  const opts = useRef(o);
  opts.current = o;
  const st = useRef<EngineState>(fresh());
  const painter = useRef<OverlayPainter | null>(null);
  painter.current ??= new OverlayPainter();
  const [shown, setShown] = useState<{ selection: SelectionSpan | null; page: number }>({ selection: null, page: -1 });
  const [handles, setHandles] = useState<SelectionHandles | null>(null);

  const activeLayer = (): SelectionLayer | null => {
    const p = st.current.activePage;
    if (p < 0) return null;
    return opts.current.getLayers().find((l) => l.page === p) ?? null;
  };

  const redraw = useCallback(() => {
    const { doc, opts: layout, marks, highlight, dpr, getLayers } = opts.current;
    const scene = { doc, opts: layout, marks, highlight, dpr, selection: st.current.selection, selectionPage: st.current.page };
    for (const layer of getLayers()) painter.current!.paint(layer, scene);
  }, []);

  const computeHandles = useCallback((): SelectionHandles | null => {
    const { doc, opts: layout } = opts.current;
    const { selection, page } = st.current;
    const layer = activeLayer();
    if (!selection || page < 0 || !doc || typeof doc.spanRects !== "function" || !layer?.canvas || layer.page !== page) return null;
    const rects = doc.spanRects(page, layer.w, layer.h, selection, layout);
    if (!rects.length) return null;
    const box = layer.canvas.getBoundingClientRect();
    const sx = layer.w > 0 && box.width > 0 ? box.width / layer.w : 1;
    const sy = layer.h > 0 && box.height > 0 ? box.height / layer.h : 1;
    const first = rects[0];
    const last = rects[rects.length - 1];
    return {
      start: { x: box.left + first.x * sx, y: box.top + (first.y + first.h / 2) * sy },
      end: { x: box.left + (last.x + last.w) * sx, y: box.top + (last.y + last.h / 2) * sy },
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const refreshHandles = useCallback(() => {
    const next = computeHandles();
    setHandles((prev) =>
      prev === next || (prev && next && prev.start.x === next.start.x && prev.start.y === next.start.y && prev.end.x === next.end.x && prev.end.y === next.end.y)
        ? prev
        : next,
    );
  }, [computeHandles]);

  /** Sets the selection and repaints; the returned state and handles follow unless `quiet`. */
  const setSelection = useCallback(
    (selection: SelectionSpan | null, page: number, quiet = false) => {
      const s = st.current;
      const changed = !sameSpan(s.selection, selection) || s.page !== page;
      s.selection = selection;
      s.page = selection ? page : -1;
      if (changed) redraw();
      if (!quiet) {
        setShown((prev) => (sameSpan(prev.selection, s.selection) && prev.page === s.page ? prev : { selection: s.selection, page: s.page }));
        refreshHandles();
      }
    },
    [redraw, refreshHandles],
  );

  const report = useCallback((anchor: ViewportPoint) => {
    const { doc, onSelection } = opts.current;
    const { selection, page } = st.current;
    if (!doc || !selection) return;
    onSelection?.({ span: selection, page, text: textOfSelection(doc, selection), anchor });
  }, []);

  const reset = useCallback(
    (silent: boolean) => {
      const last = st.current.last;
      st.current = { ...fresh(), last };
      setSelection(null, -1);
      if (!silent) opts.current.onSelection?.(null);
    },
    [setSelection],
  );
  const clear = useCallback(() => reset(false), [reset]);

  const hitAt = (located: Located) => {
    const { doc, opts: layout } = opts.current;
    if (!doc || typeof doc.hitTest !== "function") return null;
    return doc.hitTest(located.layer.page, located.layer.w, located.layer.h, located.x, located.y, layout);
  };

  /** Moves the free end to a point over the active surface, under the same rules as a drag. */
  const extendAt = (x: number, y: number): boolean => {
    const s = st.current;
    const { doc, getLayers } = opts.current;
    if (!s.anchor || s.activePage < 0 || !doc) return false;
    const at = locatePoint(getLayers(), x, y);
    if (!at || at.layer.page !== s.activePage) return false;
    const hit = hitAt(at);
    if (!hit) return false;
    if (typeof doc.spanRects !== "function" && hit.block !== s.anchor.block) return false;
    setSelection(spanFromPoints(s.anchor, hit), s.activePage, s.selecting);
    return true;
  };

  const selectWordAt = useCallback(
    (x: number, y: number): boolean => {
      const { doc, getLayers } = opts.current;
      if (!doc || typeof doc.hitTest !== "function") return false;
      const at = locatePoint(getLayers(), x, y);
      const hit = at && hitAt(at);
      if (!at || !hit) return false;
      const [s, e] = wordRangeAt(blockText(doc, hit.block), hit.offset);
      const state = st.current;
      state.anchor = { block: hit.block, offset: s };
      state.activePage = at.layer.page;
      setSelection({ b1: hit.block, o1: s, b2: hit.block, o2: e }, at.layer.page);
      report({ x, y });
      return true;
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [setSelection, report],
  );

  const extendTo = useCallback((x: number, y: number) => {
    if (extendAt(x, y)) st.current.last = { x, y };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const commitSelection = useCallback(() => {
    const { selection, page, last } = st.current;
    if (selection && page >= 0 && !isEmptySpan(selection)) report(last);
  }, [report]);

  const loupeAt = useCallback((x: number, y: number): LoupeSource | null => {
    const at = locatePoint(opts.current.getLayers(), x, y);
    if (!at || !at.layer.canvas || !(at.rect.width > 0)) return null;
    const ratio = at.layer.canvas.width / at.rect.width;
    return { src: at.layer.canvas, px: (x - at.rect.left) * ratio, py: (y - at.rect.top) * ratio, ratio };
  }, []);

  // ---- pointer selection
  const onPointerDown = useCallback<SelectionPointerHandler>(
    (e) => {
      const s = st.current;
      s.last = { x: e.clientX, y: e.clientY };
      const { enabled, doc, getLayers } = opts.current;
      if (!enabled || e.button !== 0 || !doc || typeof doc.hitTest !== "function") return;
      const at = locatePoint(getLayers(), e.clientX, e.clientY);
      const hit = at && hitAt(at);
      if (!at || !hit) return;
      s.anchor = hit;
      s.activePage = at.layer.page;
      s.selecting = true;
      setSelection({ b1: hit.block, o1: hit.offset, b2: hit.block, o2: hit.offset }, at.layer.page, true);
      setHandles(null);
      try {
        // moves that leave the page while selecting still belong to this selection
        e.currentTarget.setPointerCapture?.(e.pointerId);
      } catch {
        // capture is a nicety
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [setSelection],
  );

  const onPointerMove = useCallback<SelectionPointerHandler>((e) => {
    st.current.last = { x: e.clientX, y: e.clientY };
    if (st.current.selecting) extendAt(e.clientX, e.clientY);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onPointerUp = useCallback<SelectionPointerHandler>(
    (e) => {
      const s = st.current;
      if (!s.selecting) return;
      s.last = { x: e.clientX, y: e.clientY };
      s.selecting = false;
      const { doc, tapToSelect } = opts.current;
      if (!s.selection || s.page < 0 || !doc) return clear();
      if (isEmptySpan(s.selection)) {
        if (tapToSelect && selectWordAt(s.last.x, s.last.y)) return;
        return clear();
      }
      setSelection(s.selection, s.page);
      report(s.last);
    },
    [clear, report, selectWordAt, setSelection],
  );

  // ---- handle drag
  const dragHandle = useCallback(
    (which: "start" | "end"): SelectionPointerHandler =>
      (e: ReactPointerEvent<HTMLElement>) => {
        const { enabled, doc } = opts.current;
        const s = st.current;
        if (!enabled || !doc || typeof doc.hitTest !== "function" || typeof doc.spanRects !== "function" || !s.selection) return;
        e.preventDefault();
        e.stopPropagation();
        const sel = s.selection;
        // the other end stays where it is
        const fixed: HitPoint = which === "start" ? { block: sel.b2, offset: sel.o2 } : { block: sel.b1, offset: sel.o1 };
        s.anchor = fixed;
        s.last = { x: e.clientX, y: e.clientY };
        const move = (ev: PointerEvent) => {
          s.last = { x: ev.clientX, y: ev.clientY };
          const at = locatePoint(opts.current.getLayers(), ev.clientX, ev.clientY);
          if (!at || at.layer.page !== s.activePage || at.layer.page !== s.page) return;
          const hit = hitAt(at);
          if (hit) setSelection(spanFromPoints(fixed, hit), s.page);
        };
        const up = (ev: PointerEvent) => {
          window.removeEventListener("pointermove", move);
          window.removeEventListener("pointerup", up);
          window.removeEventListener("pointercancel", up);
          s.last = { x: ev.clientX, y: ev.clientY };
          if (!s.selection || isEmptySpan(s.selection)) return clear();
          const h = computeHandles();
          report({ x: h ? h.end.x : s.last.x, y: s.last.y });
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
        window.addEventListener("pointercancel", up);
      },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [clear, computeHandles, report, setSelection],
  );

  // ---- what clears the selection
  const lastSignal = useRef(o.clearSignal);
  useEffect(() => {
    if (lastSignal.current === o.clearSignal) return;
    lastSignal.current = o.clearSignal;
    if (o.clearSignal > 0) clear();
  }, [o.clearSignal, clear]);
  useEffect(() => {
    if (!o.enabled && (st.current.selection || st.current.selecting)) reset(true);
  }, [o.enabled, reset]);

  // ---- repaint when what is drawn changes; handles follow the page on scroll and resize
  useEffect(() => {
    redraw();
    refreshHandles();
  }, [o.doc, o.marks, o.opts, o.dpr, o.highlight, redraw, refreshHandles]);
  useEffect(() => {
    if (!handles) return;
    const onMove = () => refreshHandles();
    window.addEventListener("scroll", onMove, true);
    window.addEventListener("resize", onMove);
    return () => {
      window.removeEventListener("scroll", onMove, true);
      window.removeEventListener("resize", onMove);
    };
  }, [handles, refreshHandles]);

  return useMemo(
    () => ({
      selection: shown.selection,
      selectionPage: shown.page,
      handles,
      dragHandle,
      selectWordAt,
      extendTo,
      commitSelection,
      loupeAt,
      redraw,
      clear,
      handlers: { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp },
    }),
    [shown, handles, dragHandle, selectWordAt, extendTo, commitSelection, loupeAt, redraw, clear, onPointerDown, onPointerMove, onPointerUp],
  );
}
