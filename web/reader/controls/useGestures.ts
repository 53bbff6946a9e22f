// The gesture recogniser on an element: one tracked pointer from press to release, a long-press timer,
// and on release a tap, swipe or long press. Times come from one clock, `performance.now()`.
import { useEffect, useRef, type RefObject } from "react";
import { classifyGesture, GESTURE_DEFAULTS, horizontalTapZone, verticalTapZone, type GestureConfig, type TapZone } from "./gestures";

export interface GestureCallbacks {
  onSwipeLeft?(): void;
  onSwipeRight?(): void;
  onSwipeUp?(): void;
  onSwipeDown?(): void;
  onTapZone?(zone: TapZone, x: number, y: number): void;
  onLongPress?(x: number, y: number): void;
  onLongPressMove?(x: number, y: number): void;
  onLongPressEnd?(cancelled: boolean): void;
}

export interface GestureOptions extends GestureCallbacks {
  /** Full recognition. */
  enabled: boolean;
  /** Taps are reported even when not enabled. */
  tapAlways?: boolean;
  /** Tap zones run top to bottom. */
  vertical?: boolean;
  /** New presses are ignored. */
  blocked?: boolean;
  config?: Partial<GestureConfig>;
}

interface Tracked {
  id: number;
  x: number;
  y: number;
  t: number;
  moved: boolean;
}

const VIBRATION = [12, 28, 12];

function vibrate(): void {
  try {
    const nav = typeof navigator !== "undefined" ? (navigator as Navigator & { vibrate?: (p: number[]) => boolean }) : null;
    if (typeof nav?.vibrate === "function") nav.vibrate(VIBRATION);
  } catch {
    // vibration is a courtesy
  }
}

export function useGestures(ref: RefObject<HTMLElement | null>, options: GestureOptions): void {
  const live = useRef(options);
  live.current = options;
  const el = ref.current;

  useEffect(() => {
    const target = ref.current;
    if (!target) return;
    let tracked: Tracked | null = null;
    let fired = false;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const cfg = (): GestureConfig => ({ ...GESTURE_DEFAULTS, ...live.current.config });
    const stopTimer = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    };
    const local = (e: PointerEvent) => {
      const r = target.getBoundingClientRect();
      return { x: e.clientX - r.left, y: e.clientY - r.top };
    };

    const down = (e: PointerEvent) => {
      const o = live.current;
      if ((!o.enabled && !o.tapAlways) || o.blocked) return;
      if (!e.isPrimary) {
        // a second finger: the gesture under way is no tap and no long press
        if (tracked) {
          tracked.moved = true;
          stopTimer();
        }
        return;
      }
      if (tracked) return;
      fired = false;
      const p = local(e);
      tracked = { id: e.pointerId, x: p.x, y: p.y, t: performance.now(), moved: false };
      if (!o.enabled) return;
      const start = tracked;
      timer = setTimeout(() => {
        timer = null;
        if (tracked !== start || start.moved || fired) return;
        fired = true;
        vibrate();
        live.current.onLongPress?.(start.x, start.y);
      }, cfg().longPressMs);
    };

    const move = (e: PointerEvent) => {
      if (!tracked || e.pointerId !== tracked.id) return;
      const p = local(e);
      if (fired) {
        live.current.onLongPressMove?.(p.x, p.y);
        return;
      }
      const c = cfg();
      const slop = Math.max(c.tapSlop, c.longPressSlop);
      if (Math.abs(p.x - tracked.x) > slop || Math.abs(p.y - tracked.y) > slop) {
        tracked.moved = true;
        stopTimer();
      }
    };

    const end = (e: PointerEvent, cancelled: boolean) => {
      if (!tracked || e.pointerId !== tracked.id) return;
      const start = tracked;
      tracked = null;
      stopTimer();
      const o = live.current;
      if (fired) {
        fired = false;
        o.onLongPressEnd?.(cancelled);
        return;
      }
      if (cancelled) return;
      const p = local(e);
      const c = cfg();
      const r = target.getBoundingClientRect();
      const zoneOf = () => (o.vertical ? verticalTapZone(p.y, r.height) : horizontalTapZone(p.x, r.width));
      if (!o.enabled) {
        if (!start.moved && Math.abs(p.x - start.x) <= c.tapSlop && Math.abs(p.y - start.y) <= c.tapSlop) o.onTapZone?.(zoneOf(), p.x, p.y);
        return;
      }
      const kind = classifyGesture(start, { ...p, t: performance.now() }, c);
      // a gesture a second finger touched, or that travelled, is never a tap or a long press
      if (start.moved && (kind === "tap" || kind === "longpress")) return;
      switch (kind) {
        case "swipe-left":
          return o.onSwipeLeft?.();
        case "swipe-right":
          return o.onSwipeRight?.();
        case "swipe-up":
          return o.onSwipeUp?.();
        case "swipe-down":
          return o.onSwipeDown?.();
        case "tap":
          return o.onTapZone?.(zoneOf(), p.x, p.y);
        case "longpress":
          // the timer did not get to fire: a press and its end together, so nothing stays shown
          o.onLongPress?.(p.x, p.y);
          o.onLongPressEnd?.(false);
          return;
        default:
          return;
      }
    };
    const up = (e: PointerEvent) => end(e, false);
    const cancel = (e: PointerEvent) => end(e, true);
    const menu = (e: Event) => {
      if (live.current.enabled) e.preventDefault();
    };

    target.addEventListener("pointerdown", down);
    target.addEventListener("pointermove", move);
    target.addEventListener("pointerup", up);
    target.addEventListener("pointercancel", cancel);
    target.addEventListener("contextmenu", menu);
    return () => {
      stopTimer();
      target.removeEventListener("pointerdown", down);
      target.removeEventListener("pointermove", move);
      target.removeEventListener("pointerup", up);
      target.removeEventListener("pointercancel", cancel);
      target.removeEventListener("contextmenu", menu);
    };
  }, [ref, el]);
}
