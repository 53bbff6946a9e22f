// Where the selection engine plugs into the page-turn view. Without an engine handed in, the view uses
// `useMarksOverlay`: no pointer selection, but the page's highlights and search hit are drawn.
import { useCallback, useEffect, useMemo, useRef } from "react";
import { OverlayPainter } from "../marks/overlay";
import type { UseSelectionEngine } from "../marks/types";

export type { SelectionEngine, SelectionEngineOptions, SelectionLayer, UseSelectionEngine } from "../marks/types";

const ignore = () => {};
const HANDLERS = { onPointerDown: ignore, onPointerMove: ignore, onPointerUp: ignore, onPointerCancel: ignore };
const noHandleDrag = () => ignore;
const noWord = () => false;
const noLoupe = () => null;

/** The engine stand-in: redraws every layer's overlay with its marks and the search hit, selects nothing. */
export const useMarksOverlay: UseSelectionEngine = (o) => {
  const latest = useRef(o);
  latest.current = o;
  const painter = useRef<OverlayPainter | null>(null);
  painter.current ??= new OverlayPainter();
  const redraw = useCallback(() => {
    const { getLayers, doc, marks, highlight, opts, dpr } = latest.current;
    for (const layer of getLayers()) painter.current!.paint(layer, { doc, opts, marks, highlight, dpr, selection: null, selectionPage: -1 });
  }, []);
  useEffect(redraw, [o.doc, o.marks, o.opts, o.dpr, o.highlight, redraw]);
  return useMemo(
    () => ({
      handles: null,
      dragHandle: noHandleDrag,
      selectWordAt: noWord,
      extendTo: ignore,
      commitSelection: ignore,
      loupeAt: noLoupe,
      redraw,
      clear: ignore,
      handlers: HANDLERS,
    }),
    [redraw],
  );
};
