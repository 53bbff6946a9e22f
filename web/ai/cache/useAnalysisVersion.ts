// A number that changes whenever a book's analysis may have changed: panels recompute what they derive from
// the cached assets when it does.
import { useEffect, useState } from "react";
import { pullAnalysisFromCloud } from "./cloudCopy";
import { getCurrentAnalysis, onAnalysisChanged } from "./current";
import { getBookAssets } from "./store";

export function useAnalysisVersion(bookId: string): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    let live = true;
    const bump = () => {
      if (live) setVersion((v) => v + 1);
    };
    if (bookId && !getBookAssets(bookId)) {
      void pullAnalysisFromCloud(bookId).then((took) => {
        if (took) bump();
      });
    }
    const off = onAnalysisChanged(() => {
      const now = getCurrentAnalysis();
      if (!now || now.bookId === bookId) bump();
    });
    return () => {
      live = false;
      off();
    };
  }, [bookId]);
  return version;
}
