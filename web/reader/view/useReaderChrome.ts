// The frame around the pages: the window's colour entries follow the reader's theme, and the heights of
// the top and bottom bars go to CSS so the page area fits between them.
import { useEffect, useState, type RefObject } from "react";
import { applyThemeMeta, resetThemeMeta, type EffectiveTheme } from "./theme";

export interface BarHeights {
  top: number;
  bottom: number;
}

export function useReaderChrome(theme: EffectiveTheme, topRef: RefObject<HTMLElement>, bottomRef: RefObject<HTMLElement>, error: string | null): BarHeights {
  useEffect(() => {
    applyThemeMeta(theme);
  }, [theme.theme, theme.dark]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => resetThemeMeta, []);
  const [bars, setBars] = useState<BarHeights>({ top: 64, bottom: 40 });
  useEffect(() => {
    if (typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(() =>
      setBars({ top: topRef.current?.offsetHeight || 64, bottom: bottomRef.current?.offsetHeight || 40 }),
    );
    if (topRef.current) ro.observe(topRef.current);
    if (bottomRef.current) ro.observe(bottomRef.current);
    return () => ro.disconnect();
  }, [error]); // eslint-disable-line react-hooks/exhaustive-deps
  return bars;
}
