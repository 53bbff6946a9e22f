// What the panel takes from the analysis cache and the study dock.
import { useCallback } from "react";

export { getBookAssets, openCreatorForBook, useAnalysisVersion } from "../../cache";

/** The dock's progress line; nothing outside a dock. */
export function useDockStatus(): (text: string, pct: number) => void {
  return useCallback(() => {}, []);
}
