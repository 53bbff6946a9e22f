// What the panel takes from the analysis cache and the study dock.
import { useCallback } from "react";
import type { BookAssets } from "../../../creator";

export function getBookAssets(_bookId: string): BookAssets | null {
  return null;
}

export function useAnalysisVersion(_bookId: string): number {
  return 0;
}

export function openCreatorForBook(_bookId: string): void {}

/** The dock's progress line; nothing outside a dock. */
export function useDockStatus(): (text: string, pct: number) => void {
  return useCallback(() => {}, []);
}
