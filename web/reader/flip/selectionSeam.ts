// Where the selection engine plugs into the page-turn view. Without an engine handed in, the view uses
// `useMarksOverlay`: no pointer selection, but the page's highlights and search hit are drawn.
import { useCallback, useEffect, useMemo, useRef } from "react";
import { OverlayPainter } from "../marks/overlay";
import type { BlockRange, BookDocument, LayoutOptions } from "../../formats";
import type { Mark } from "../../store/records";
import type { SelectionEngine, SelectionLayer, SelectionReport, UseSelectionEngine } from "../marks/types";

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

/** What a page view's host passes for selection and marks (the props every page view shares). */
export interface ViewSelectionProps {
  selectionMode?: boolean;
  tapToSelect?: boolean;
  doc?: BookDocument | null;
  marks?: Mark[];
  opts: LayoutOptions;
  onSelection?(report: SelectionReport): void;
  selectionApiRef?: { current: Pick<SelectionEngine, "selectWordAt" | "extendTo" | "commitSelection" | "loupeAt"> | null };
  clearSelection?: number;
  highlight?: BlockRange | null;
  useSelectionEngine?: UseSelectionEngine;
}

const NO_MARKS: Mark[] = [];

/**
 * Mounts the host's selection engine (or the marks overlay) over a view's page surfaces, fills the host's
 * selection handle, and yields the engine with a reference that always holds the latest one.
 */
export function useViewSelection(p: ViewSelectionProps, getLayers: () => SelectionLayer[], dpr: number): { engine: SelectionEngine; engineRef: { current: SelectionEngine } } {
  const useEngine = useRef(p.useSelectionEngine ?? useMarksOverlay).current;
  const engine = useEngine({
    enabled: p.selectionMode ?? false,
    doc: p.doc ?? null,
    opts: p.opts,
    marks: p.marks ?? NO_MARKS,
    getLayers,
    onSelection: p.onSelection,
    clearSignal: p.clearSelection ?? 0,
    highlight: p.highlight ?? null,
    dpr,
    tapToSelect: p.tapToSelect ?? true,
  });
  const engineRef = useRef(engine);
  engineRef.current = engine;
  if (p.selectionApiRef) {
    p.selectionApiRef.current = { selectWordAt: engine.selectWordAt, extendTo: engine.extendTo, commitSelection: engine.commitSelection, loupeAt: engine.loupeAt };
  }
  return { engine, engineRef };
}
