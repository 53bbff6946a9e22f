// The measured size of the page area. The first measurement applies at once; later changes settle for a
// moment first, so dragging a window edge costs one layout, not one per pixel. A new `phase` (the book
// opened: its bars and contents took their place) measures afresh and applies at once too, and until that
// measurement the size counts as not measured: a first layout made for the size before it would be made
// again at once.
import { useEffect, useLayoutEffect, useState, type RefObject } from "react";
import type { Box } from "./geometry";
import { MIN_SIDE } from "./geometry";
import { mark } from "../perfMarks";

export const PLACEHOLDER_STAGE: Box = { w: 900, h: 1150 };
export const RESIZE_SETTLE_MS = 200;

type StageState = { size: Box; measured: boolean; phase: string };

/** The state after a measurement of the phase (the same state when nothing changed). */
const applied =
  (w: number, h: number, phase: string) =>
  (s: StageState): StageState => {
    const size = { w: Math.max(MIN_SIDE, Math.round(w)), h: Math.max(MIN_SIDE, Math.round(h)) };
    return s.measured && s.phase === phase && s.size.w === size.w && s.size.h === size.h ? s : { size, measured: true, phase };
  };

/** The element's content box, as a resize observer reports it. */
function contentBox(el: HTMLElement): Box {
  const r = el.getBoundingClientRect();
  const cs = getComputedStyle(el);
  const px = (v: string) => parseFloat(v) || 0;
  return {
    w: r.width - px(cs.borderLeftWidth) - px(cs.borderRightWidth) - px(cs.paddingLeft) - px(cs.paddingRight),
    h: r.height - px(cs.borderTopWidth) - px(cs.borderBottomWidth) - px(cs.paddingTop) - px(cs.paddingBottom),
  };
}

/**
 * `eager`: a layout waits for this phase's size, so it is measured at once. A phase nothing waits for (a
 * book still opening) is measured when the resize observer reports: measuring at once would make the click
 * that opens a book lay out the whole new reader inside its own task (80 ms of the click's 130 in
 * WebKitGTK) while the book's bytes are still on their way.
 */
export function useStageSize(ref: RefObject<HTMLElement | null>, phase = "", eager = true): { size: Box; measured: boolean } {
  const [state, setState] = useState<StageState>({ size: PLACEHOLDER_STAGE, measured: false, phase });
  // The new phase's size at once, before the page is painted: a resize observer reports only at the next
  // rendering update, which WebKitGTK holds back while tasks keep coming (as they do while a book opens).
  useLayoutEffect(() => {
    const el = ref.current;
    if (!eager || !el || typeof ResizeObserver === "undefined") return;
    const box = contentBox(el);
    if (box.w > 0 && box.h > 0) setState(applied(box.w, box.h, phase));
  }, [ref, phase, eager]);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    let first = true;
    const apply = (w: number, h: number) => setState(applied(w, h, phase));
    const ro = new ResizeObserver((entries) => {
      const r = entries[entries.length - 1]?.contentRect;
      if (!r || r.width <= 0 || r.height <= 0) return;
      if (first) {
        first = false;
        apply(r.width, r.height);
        return;
      }
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        mark("qm:resize:settled");
        apply(r.width, r.height);
      }, RESIZE_SETTLE_MS);
    });
    ro.observe(el);
    return () => {
      ro.disconnect();
      if (timer) clearTimeout(timer);
    };
  }, [ref, phase]);
  return { size: state.size, measured: state.measured && state.phase === phase };
}
