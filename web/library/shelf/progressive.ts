import { useEffect, useState } from "react";

/** Cards rendered per task: a shelf of hundreds fills in over a few frames instead of one long task. */
export const SHELF_RENDER_CHUNK = 36;

/** The first `n` items, with `n` growing by `chunk` per task until the whole list is shown. */
export function useProgressiveList<T>(items: T[], chunk = SHELF_RENDER_CHUNK): T[] {
  const [shown, setShown] = useState(() => Math.min(items.length, chunk));
  useEffect(() => {
    if (shown >= items.length) return;
    const t = setTimeout(() => setShown((n) => Math.min(items.length, n + chunk)), 0);
    return () => clearTimeout(t);
  }, [shown, items.length, chunk]);
  return shown >= items.length ? items : items.slice(0, shown);
}
