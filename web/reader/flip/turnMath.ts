// The arithmetic of page turns: easing, durations, where a press points, whether a release commits,
// which wheel and key events turn a page. Pure functions, so the rules read as tables in the tests.
import { flipDurationMs } from "./flipSpeed";

export type Step = 1 | -1;

/** Shortest animation; a click turn holds the turned page this long before it settles. */
export const MIN_ANIMATION_MS = 80;
/** A release faster than this (progress per millisecond, toward turning) is a flick. */
export const FLICK_VELOCITY = 0.0013;
/** A pointer that moved no more than this many CSS pixels on either axis made a click. */
export const CLICK_SLOP_PX = 8;
/** Presses in this leading fraction of the stage turn backwards. */
export const BACK_ZONE = 0.3;
export const CANCEL_MS = 220;
export const WHEEL_INTERVAL_MS = 280;
export const WHEEL_MIN_DELTA = 16;
/** Pixels per line for wheel events that count in lines. */
export const WHEEL_LINE_PX = 16;

export const easeOutCubic = (k: number) => 1 - (1 - k) ** 3;

/** Progress at `elapsed` ms of an animation from a to b lasting `duration` ms; `done` once it has arrived. */
export function animationAt(a: number, b: number, elapsed: number, duration: number): { p: number; done: boolean } {
  const k = Math.min(1, Math.max(0, elapsed) / Math.max(MIN_ANIMATION_MS, duration));
  return { p: a + (b - a) * easeOutCubic(k), done: k >= 1 };
}

/** Duration of a move from a to b released at velocity v: shorter for short distances, quicker for a flick. */
export function turnDurationMs(a: number, b: number, v = 0, full: number = flipDurationMs()): number {
  const d = full * Math.max(0.08, Math.min(1, Math.abs(b - a)));
  return Math.abs(v) > FLICK_VELOCITY ? d * 0.72 : d;
}

/** A page step as seen on screen: right-to-left books mirror it. */
export const mirror = (s: Step, rtl: boolean): Step => (rtl ? (-s as Step) : s);

/** Page step of a press at relative position r (0 leading edge, 1 trailing edge) along the turn axis. */
export const pressStep = (r: number, rtl: boolean): Step => mirror(r > BACK_ZONE ? 1 : -1, rtl);

/** Progress of a drag moved `delta` px along an axis of `size` px, for a turn in direction `dir`. */
export function dragProgress(delta: number, size: number, dir: Step): number {
  const f = delta / Math.max(1, size);
  return Math.min(1, Math.max(0, dir === 1 ? -f : f));
}

/** Release velocity smoothed over the moves, progress per millisecond. */
export const smoothVelocity = (v: number, dp: number, dt: number) => (dt > 0 ? 0.55 * v + 0.45 * (dp / dt) : v);

/**
 * Whether a release turns the page. A click turns whenever its target exists; a drag needs to be past
 * 0.3, or a flick toward turning once past 0.06. `from` is where the finishing animation starts.
 */
export function releaseDecision(r: { p: number; v: number; click: boolean; targetInBook: boolean }): { commit: boolean; from: number } {
  if (r.click) return { commit: r.targetInBook, from: 1 };
  const flick = r.v > FLICK_VELOCITY && r.p > 0.06;
  return { commit: r.targetInBook && (r.p > 0.3 || flick), from: r.p };
}

/** A wheel delta in CSS pixels, whatever unit the event counts in. */
export function wheelPixels(delta: number, deltaMode: number, pageSize: number): number {
  if (deltaMode === 1) return delta * WHEEL_LINE_PX;
  if (deltaMode === 2) return delta * pageSize;
  return delta;
}

/**
 * The page step a wheel event asks for, or 0. The dominant axis counts; small deltas are ignored and
 * do not restart the interval; at most one turn per 280 ms, counted from the last wheel turn.
 */
export function wheelStep(
  e: { deltaX: number; deltaY: number; deltaMode: number },
  pageSize: { w: number; h: number },
  now: number,
  lastTurnAt: number,
): 0 | Step {
  const y = wheelPixels(e.deltaY, e.deltaMode, pageSize.h);
  const x = wheelPixels(e.deltaX, e.deltaMode, pageSize.w);
  const delta = Math.abs(y) >= Math.abs(x) ? y : x;
  if (!(Math.abs(delta) >= WHEEL_MIN_DELTA)) return 0;
  if (now - lastTurnAt < WHEEL_INTERVAL_MS) return 0;
  return delta > 0 ? 1 : -1;
}

export type KeyAction = { kind: "turn"; step: Step } | { kind: "first" } | { kind: "last" } | null;

const TYPING_TAGS = new Set(["INPUT", "TEXTAREA", "SELECT"]);

/**
 * What a key press asks of the page view. Keys aimed at form fields are theirs; Space and Enter on a
 * focused button activate the button instead of turning the page.
 */
export function keyAction(key: string, targetTag: string | undefined, rtl: boolean): KeyAction {
  const tag = (targetTag ?? "").toUpperCase();
  if (TYPING_TAGS.has(tag)) return null;
  switch (key) {
    case " ":
    case "Enter":
      return tag === "BUTTON" ? null : { kind: "turn", step: mirror(1, rtl) };
    case "ArrowRight":
    case "PageDown":
      return { kind: "turn", step: mirror(1, rtl) };
    case "ArrowLeft":
    case "PageUp":
      return { kind: "turn", step: mirror(-1, rtl) };
    case "Home":
      return { kind: "first" };
    case "End":
      return { kind: "last" };
    default:
      return null;
  }
}

/**
 * The page box: the host's stage when given, else the largest page of `aspect` that fits the space; in
 * whole CSS pixels, so that the window shows the page's canvas pixel for pixel instead of resampled.
 */
export function pageBox(boxW: number, boxH: number, aspect: number, stage?: { w: number; h: number }): { w: number; h: number; overflow: boolean } {
  const a = aspect > 0 && Number.isFinite(aspect) ? aspect : 1;
  let w: number;
  let h: number;
  if (stage) {
    ({ w, h } = stage);
  } else {
    w = Math.max(200, Math.min(boxW, boxH * a));
    h = w / a;
  }
  w = Math.round(w);
  h = Math.round(h);
  return { w, h, overflow: w > boxW + 1 || h > boxH + 1 };
}
