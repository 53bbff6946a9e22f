// What touch gestures do in the reader on a phone: swipes turn pages (at most one turn per 250 ms), a tap
// shows or hides the chrome (or drops a selection), and a long press selects words under a loupe.
import { useRef, type RefObject } from "react";
import type { SelectionApi } from "../flip";
import type { ReaderLoupeHandle } from "./ReaderLoupe";
import { useGestures } from "./useGestures";

/** Swipes within this many ms of the last accepted one are dropped. */
export const SWIPE_INTERVAL_MS = 250;

export interface PhoneGesturesInput {
  stageRef: RefObject<HTMLElement | null>;
  mobile: boolean;
  /** Selection mode on the phone: on from a long press until a tap drops the selection. */
  selecting: boolean;
  setSelecting(on: boolean): void;
  /** A panel, drawer or the dock is shown: gestures are ignored. */
  blocked: boolean;
  vertical: boolean;
  chromeOpen: boolean;
  setChromeOpen(open: boolean): void;
  /** A page step from a swipe; the reader clamps it to the book. */
  turn(step: 1 | -1): void;
  dropSelection(): void;
  selection: RefObject<SelectionApi | null>;
  loupe: RefObject<ReaderLoupeHandle | null>;
}

export function usePhoneGestures(input: PhoneGesturesInput): void {
  const live = useRef(input);
  live.current = input;
  const lastSwipe = useRef(-Infinity);

  const swipe = (axisVertical: boolean, step: 1 | -1) => () => {
    const L = live.current;
    if (L.chromeOpen || L.vertical !== axisVertical) return;
    const now = performance.now();
    if (now - lastSwipe.current < SWIPE_INTERVAL_MS) return;
    lastSwipe.current = now;
    L.turn(step);
  };
  const toViewport = (x: number, y: number) => {
    const r = live.current.stageRef.current?.getBoundingClientRect();
    return { vx: x + (r?.left ?? 0), vy: y + (r?.top ?? 0) };
  };
  const magnify = (vx: number, vy: number) => {
    const L = live.current;
    L.loupe.current?.show(vx, vy, L.selection.current?.loupeAt(vx, vy) ?? null);
  };

  useGestures(input.stageRef, {
    enabled: input.mobile && !input.selecting,
    tapAlways: input.mobile,
    blocked: input.blocked,
    vertical: input.vertical,
    onSwipeLeft: swipe(false, 1),
    onSwipeRight: swipe(false, -1),
    onSwipeUp: swipe(true, 1),
    onSwipeDown: swipe(true, -1),
    onTapZone: () => {
      const L = live.current;
      if (L.selecting) {
        L.dropSelection();
        L.setSelecting(false);
      } else L.setChromeOpen(!L.chromeOpen);
    },
    onLongPress: (x, y) => {
      const L = live.current;
      L.setChromeOpen(false);
      L.setSelecting(true);
      const { vx, vy } = toViewport(x, y);
      L.selection.current?.selectWordAt(vx, vy);
      magnify(vx, vy);
    },
    onLongPressMove: (x, y) => {
      const { vx, vy } = toViewport(x, y);
      live.current.selection.current?.extendTo(vx, vy);
      magnify(vx, vy);
    },
    onLongPressEnd: (cancelled) => {
      const L = live.current;
      L.loupe.current?.hide();
      if (!cancelled) L.selection.current?.commitSelection();
    },
  });
}
