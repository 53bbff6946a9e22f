// The reader's layers that Escape closes, in the order it closes them: focus mode first, the search panel
// last. Their ranks sit between the open book (the root, which leaves the reader) and dialogs above it.
import { ESCAPE_ROOT } from "../../ui/keys";

export const ESCAPE_ORDER = ["focus", "editor", "selection", "shortcuts", "settings", "account", "dock", "marks", "bookmarks", "search"] as const;
export type ReaderLayer = (typeof ESCAPE_ORDER)[number];

/** The Escape rank of a reader layer: above the root, below dialogs; earlier in the order ranks higher. */
export function layerRank(layer: ReaderLayer): number {
  return ESCAPE_ROOT + 100 + (ESCAPE_ORDER.length - ESCAPE_ORDER.indexOf(layer)) * 10;
}

/** The layer the next Escape closes, or null when it goes on to the root (which closes the reader). */
export function readerEscapeTarget(open: Iterable<ReaderLayer>): ReaderLayer | null {
  const set = new Set(open);
  return ESCAPE_ORDER.find((l) => set.has(l)) ?? null;
}
