// Where the selection engine plugs into the page-turn view. Until a real engine is handed in, the view
// uses `useMarksOverlay`: no pointer selection, but the page's highlights and search hit are drawn.
import { useCallback, useEffect, useMemo, useRef, type PointerEvent as ReactPointerEvent } from "react";
import type { BlockRange, BookDocument, LayoutOptions } from "../../formats";
import type { Mark } from "../../store/records";
import { drawMarksOverlay } from "./overlay";

/** One selectable page surface, described afresh on every call. */
export interface SelectionLayer {
  page: number;
  canvas: HTMLCanvasElement | null;
  overlay: HTMLCanvasElement | null;
  w: number;
  h: number;
}

export interface SelectionEngineOptions {
  enabled: boolean;
  doc: BookDocument | null;
  opts: LayoutOptions;
  marks: readonly Mark[];
  getLayers(): SelectionLayer[];
  onSelection?(report: unknown): void;
  clearSignal: number;
  highlight: BlockRange | null;
  /** Overlay canvas pixels per CSS pixel. */
  dpr: number;
  tapToSelect: boolean;
}

type PointerHandler = (e: ReactPointerEvent<HTMLElement>) => void;

export interface SelectionEngine {
  handles: unknown;
  dragHandle(which: "start" | "end"): PointerHandler;
  selectWordAt(x: number, y: number): boolean;
  extendTo(x: number, y: number): void;
  commitSelection(): void;
  loupeAt(x: number, y: number): unknown;
  redraw(): void;
  clear(): void;
  handlers: { onPointerDown: PointerHandler; onPointerMove: PointerHandler; onPointerUp: PointerHandler; onPointerCancel: PointerHandler };
}

/** A hook with the selection engine's shape; a view keeps the one it mounted with. */
export type UseSelectionEngine = (o: SelectionEngineOptions) => SelectionEngine;

const ignore = () => {};
const HANDLERS = { onPointerDown: ignore, onPointerMove: ignore, onPointerUp: ignore, onPointerCancel: ignore };
const noHandleDrag = () => ignore;
const noWord = () => false;
const noLoupe = () => null;

/** The engine stand-in: redraws every layer's overlay with its marks and the search hit, selects nothing. */
export const useMarksOverlay: UseSelectionEngine = (o) => {
  const latest = useRef(o);
  latest.current = o;
  const redraw = useCallback(() => {
    const { getLayers, doc, marks, highlight, opts, dpr } = latest.current;
    for (const layer of getLayers()) drawMarksOverlay(layer.overlay, { doc, page: layer.page, w: layer.w, h: layer.h, scale: dpr, marks, highlight, opts });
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
