// Zoom from the keyboard ("+"/"=", "-"/"_", "0") and from Ctrl/⌘ + wheel over the pages. Keys aimed at
// fields or held with Ctrl/⌘/Alt are not the reader's; a zooming wheel never reaches the page views.
import { useEffect, useRef, type RefObject } from "react";
import { WHEEL_ZOOM, ZOOM_IN, ZOOM_OUT } from "./zoom";

const isEditable = (t: EventTarget | null): boolean =>
  t instanceof HTMLElement && (t.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(t.tagName));

export function useZoomInput(stage: RefObject<HTMLElement | null>, zoom: (factor: number) => void, fitPage: () => void): void {
  const latest = useRef({ zoom, fitPage });
  latest.current = { zoom, fitPage };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey || isEditable(e.target)) return;
      if (e.key === "+" || e.key === "=") latest.current.zoom(ZOOM_IN);
      else if (e.key === "-" || e.key === "_") latest.current.zoom(ZOOM_OUT);
      else if (e.key === "0") latest.current.fitPage();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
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
