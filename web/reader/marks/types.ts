// The selection engine's shapes: the page surfaces a view hands it, what it reports to the reader, and the
// engine the page views call.
import type { PointerEvent as ReactPointerEvent } from "react";
import type { BlockRange, BookDocument, LayoutOptions, SelectionSpan } from "../../formats";
import type { Mark } from "../../store/records";

/** One selectable page surface, described afresh by the hosting view on every call. */
export interface SelectionLayer {
  /** 0-based page painted on this surface. */
  page: number;
  /** The canvas showing the page; its on-screen rectangle is used for hit testing. */
  canvas: HTMLCanvasElement | null;
  /** The overlay canvas above it, or null. */
  overlay: HTMLCanvasElement | null;
  /** The page box in CSS pixels, as the page was laid out. */
  w: number;
  h: number;
}

export interface ViewportPoint {
  x: number;
  y: number;
}

/** A finished selection as the reader receives it; null when it ended empty or was cleared. */
export type SelectionReport = {
  span: SelectionSpan;
  page: number;
  text: string;
  /** A viewport point near which the reader places its selection toolbar. */
  anchor: ViewportPoint;
} | null;

/** The magnifier's source: the page canvas under a point and the point in its device pixels. */
export interface LoupeSource {
  src: HTMLCanvasElement;
  px: number;
  py: number;
  /** Canvas pixels per CSS pixel. */
  ratio: number;
}

export interface SelectionHandles {
  start: ViewportPoint;
  end: ViewportPoint;
}

export interface SelectionEngineOptions {
  /** Pointer selection is on; turning it off drops the selection without a report. */
  enabled: boolean;
  doc: BookDocument | null;
  opts: LayoutOptions;
  /** The book's marks, oldest first. */
  marks: readonly Mark[];
  getLayers(): SelectionLayer[];
  onSelection?(report: SelectionReport): void;
  /** Each change to a value above 0 clears the selection (with a null report). */
  clearSignal: number;
  /** The active search hit. */
  highlight: BlockRange | null;
  /** Overlay canvas pixels per CSS pixel. */
  dpr: number;
  /** A click without movement selects the word under it. */
  tapToSelect: boolean;
}

export type SelectionPointerHandler = (e: ReactPointerEvent<HTMLElement>) => void;

export interface SelectionEngine {
  selection?: SelectionSpan | null;
  selectionPage?: number;
  /** Viewport positions of the selection's ends, when the document can select across blocks. */
  handles: SelectionHandles | null;
  /** The press handler of a handle element. */
  dragHandle(which: "start" | "end"): SelectionPointerHandler;
  selectWordAt(x: number, y: number): boolean;
  extendTo(x: number, y: number): void;
  commitSelection(): void;
  loupeAt(x: number, y: number): LoupeSource | null;
  redraw(): void;
  clear(): void;
  handlers: {
    onPointerDown: SelectionPointerHandler;
    onPointerMove: SelectionPointerHandler;
    onPointerUp: SelectionPointerHandler;
    onPointerCancel: SelectionPointerHandler;
  };
}

/** A hook with the selection engine's shape; a view keeps the one it mounted with. */
export type UseSelectionEngine = (o: SelectionEngineOptions) => SelectionEngine;
