// What the panel takes from the study dock and the analysis cache.
import { useCallback } from "react";

/** The dock's progress line; nothing outside a dock. */
export function useDockReport(): (text: string, pct: number) => void {
  return useCallback(() => {}, []);
}

/** The background lines of the book's cached analysis, kept current with it; "" without one. */
export function useQaAssetHint(_bookId: string): string {
  return "";
}
