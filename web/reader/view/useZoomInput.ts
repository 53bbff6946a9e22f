// Zoom from Ctrl/⌘ + wheel over the pages: a zooming wheel never reaches the page views. (The zoom keys
// are among the reader's keys, `controls/readerKeys.ts`.)
import { useEffect, useRef, type RefObject } from "react";
import { WHEEL_ZOOM } from "./zoom";

export function useZoomInput(stage: RefObject<HTMLElement | null>, zoom: (factor: number) => void): void {
  const latest = useRef({ zoom });
  latest.current = { zoom };
  useEffect(() => {
    const el = stage.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      if (!e.ctrlKey && !e.metaKey) return;
      e.preventDefault();
      e.stopPropagation();
      latest.current.zoom(e.deltaY < 0 ? WHEEL_ZOOM : 1 / WHEEL_ZOOM);
    };
    el.addEventListener("wheel", onWheel, { capture: true, passive: false });
    return () => el.removeEventListener("wheel", onWheel, { capture: true });
  });
}
