// Zooming the pages: steps from the bar, keys and Ctrl + wheel, fit-to-page, and for page images (PDF,
// comics) a double-click zoom about the clicked point and panning by drag.
import { useCallback, useRef, type MouseEvent, type RefObject } from "react";
import type { ReaderSettings } from "../../store";
import { doubleClickZoom, fitPage, zoomBy } from "./zoom";
import { usePan } from "./usePan";
import { useZoomInput } from "./useZoomInput";
import type { PagedDocument } from "../../formats";

export interface PageZoomInput {
  stageRef: RefObject<HTMLDivElement>;
  settings: ReaderSettings;
  onSettings(settings: ReaderSettings): void;
  showToast(text: string): void;
  /** Page images (PDF pages, comics) zoom by double-click and pan by drag. */
  pagedImages: boolean;
  ready: boolean;
  doc: PagedDocument | null;
  page: number;
  /** The width a page shows at when fitted. */
  fittedWidth: number;
}

export interface PageZoom {
  zoom(factor: number): void;
  toPageFit(): void;
  fitPageKey(): void;
  onDoubleClick(e: MouseEvent<HTMLDivElement>): void;
}

export function usePageZoom(z: PageZoomInput): PageZoom {
  const { stageRef, onSettings, showToast } = z;
  const settingsRef = useRef(z.settings);
  settingsRef.current = z.settings;
  const zoom = useCallback((f: number) => onSettings(zoomBy(settingsRef.current, f)), [onSettings]);
  const toPageFit = useCallback(() => onSettings(fitPage(settingsRef.current)), [onSettings]);

  // the "0" key: back to the page fit, said in a toast
  const fitPageKey = useCallback(() => {
    toPageFit();
    showToast("适应页面");
  }, [toPageFit, showToast]);
  useZoomInput(stageRef, zoom);

  const onDoubleClick = (e: MouseEvent<HTMLDivElement>) => {
    if (!z.ready || !z.pagedImages) return;
    const el = stageRef.current;
    if (!el) return;
    const fx = (el.scrollLeft + e.nativeEvent.offsetX) / Math.max(1, el.scrollWidth);
    const fy = (el.scrollTop + e.nativeEvent.offsetY) / Math.max(1, el.scrollHeight);
    const natural = z.doc?.pageSize?.(z.page) ?? null;
    onSettings(doubleClickZoom(z.settings, natural, z.fittedWidth));
    requestAnimationFrame(() => {
      el.scrollLeft = fx * el.scrollWidth - el.clientWidth / 2;
      el.scrollTop = fy * el.scrollHeight - el.clientHeight / 2;
    });
  };
  usePan(stageRef, z.pagedImages && z.ready);

  return { zoom, toPageFit, fitPageKey, onDoubleClick };
}
