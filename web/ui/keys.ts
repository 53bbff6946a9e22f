// Keys for the whole front-end: which key targets are fields, which key events belong to an input method,
// and the one Escape stack. Every layer that Escape closes (reader panels, dialogs, the open book itself)
// registers here with a rank; each Escape goes to the highest-ranked open layer (of equal ranks, the one
// opened last) and no further.
import { useEffect, useRef } from "react";

/** Text inputs, text areas, selects and editable elements: keys typed there are the field's. */
export function isTypingTarget(t: EventTarget | null): boolean {
  const el = t as HTMLElement | null;
  if (!el || typeof el !== "object" || typeof el.tagName !== "string") return false;
  return el.isContentEditable === true || isFieldTarget(el);
}

/** Text inputs, text areas and selects only (not editable elements). */
export function isFieldTarget(t: EventTarget | null): boolean {
  const tag = (t as HTMLElement | null)?.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

/** A key event that belongs to an input method's composition (Escape there cancels the composition). */
export function isComposingKey(e: Pick<KeyboardEvent, "isComposing" | "keyCode">): boolean {
  return e.isComposing === true || e.keyCode === 229;
}

/** Ranks of the Escape stack: dialogs over the reader's layers, the open book at the bottom. */
export const ESCAPE_ROOT = 0;
export const ESCAPE_DIALOG = 1000;

export interface EscapeLayer {
  rank: number;
  /** Registration order; the later of two equal ranks wins. */
  seq: number;
  onEscape(): void;
}

/** The layer an Escape goes to: the highest rank, the latest of equal ranks; null when none is open. */
export function escapeTarget<L extends Pick<EscapeLayer, "rank" | "seq">>(layers: Iterable<L>): L | null {
  let best: L | null = null;
  for (const l of layers) if (!best || l.rank > best.rank || (l.rank === best.rank && l.seq > best.seq)) best = l;
  return best;
}

const layers = new Set<EscapeLayer>();
let seq = 0;

/** An element (and what it holds) that handles Escape itself, such as a field that cancels its edit. */
export const OWN_ESCAPE_ATTR = "data-own-escape";

function onKeyDown(e: KeyboardEvent): void {
  if (e.key !== "Escape" || isComposingKey(e)) return;
  const t = e.target as Element | null;
  if (typeof t?.closest === "function" && t.closest(`[${OWN_ESCAPE_ATTR}]`)) return;
  const top = escapeTarget(layers);
  if (!top) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  top.onEscape();
}

/** Adds an open layer; the returned function removes it. */
export function pushEscapeLayer(rank: number, onEscape: () => void): () => void {
  const layer: EscapeLayer = { rank, seq: ++seq, onEscape };
  if (layers.size === 0 && typeof window !== "undefined") window.addEventListener("keydown", onKeyDown, true);
  layers.add(layer);
  return () => {
    layers.delete(layer);
    if (layers.size === 0 && typeof window !== "undefined") window.removeEventListener("keydown", onKeyDown, true);
  };
}

/** While `open`, the layer takes its turn of Escape at `rank`; the latest `onEscape` is called. */
export function useEscapeLayer(open: boolean, onEscape: () => void, rank: number = ESCAPE_DIALOG): void {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    if (!open) return;
    return pushEscapeLayer(rank, () => latest.current());
  }, [open, rank]);
}
