// What the panel takes from the study dock and the analysis cache.
import { useMemo } from "react";
import { getBookAssets, useAnalysisVersion } from "../../cache";
import { assetHintOf } from "./prompt";

/** The dock's progress line; nothing outside a dock. */
export { useDockStatus as useDockReport } from "../../dock/progress";

/** The background lines of the book's cached analysis, kept current with it; "" without one. */
export function useQaAssetHint(bookId: string): string {
  const version = useAnalysisVersion(bookId);
  return useMemo(() => assetHintOf(getBookAssets(bookId)), [bookId, version]);
}
