// Touch gestures on phones: the thresholds, the classification of a finished press and the tap zones.
export interface GestureConfig {
  /** Least travel of a swipe along its axis, CSS px. */
  swipeThreshold: number;
  /** Most travel of a tap on each axis, CSS px. */
  tapSlop: number;
  /** Hold time of a long press, ms. */
  longPressMs: number;
  /** Most travel during a long press on each axis, CSS px. */
  longPressSlop: number;
  /** Longest horizontal swipe, ms (vertical swipes have no limit). */
  swipeMaxMs: number;
  /** A swipe's travel along its axis must exceed this multiple of the travel across it. */
  horizontalRatio: number;
}

export const GESTURE_DEFAULTS: Readonly<GestureConfig> = Object.freeze({
  swipeThreshold: 48,
  tapSlop: 12,
  longPressMs: 260,
  longPressSlop: 16,
  swipeMaxMs: 600,
  horizontalRatio: 1.2,
});

export type GestureKind = "swipe-left" | "swipe-right" | "swipe-up" | "swipe-down" | "tap" | "longpress" | "drag";
export type TapZone = "left" | "center" | "right";

export interface GesturePoint {
  x: number;
  y: number;
  /** ms, from one clock (`performance.now()`). */
  t: number;
}

export function classifyGesture(start: GesturePoint, end: GesturePoint, config: GestureConfig = GESTURE_DEFAULTS): GestureKind {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  const ax = Math.abs(dx);
  const ay = Math.abs(dy);
  const dt = end.t - start.t;
  if (ax >= config.swipeThreshold && ax > ay * config.horizontalRatio && dt <= config.swipeMaxMs) return dx < 0 ? "swipe-left" : "swipe-right";
  const hold = Math.max(config.tapSlop, config.longPressSlop);
  if (dt >= config.longPressMs && ax <= hold && ay <= hold) return "longpress";
  if (ax <= config.tapSlop && ay <= config.tapSlop) return "tap";
  if (ay >= config.swipeThreshold && ay > ax * config.horizontalRatio) return dy < 0 ? "swipe-up" : "swipe-down";
  return "drag";
}

function zone(at: number, size: number, low: number, high: number): TapZone {
  if (!(size > 0)) return "center";
  const r = at / size;
  return r < low ? "left" : r > high ? "right" : "center";
}

export const horizontalTapZone = (x: number, width: number): TapZone => zone(x, width, 0.3, 0.7);
/** "left" is the top zone, "right" the bottom one. */
export const verticalTapZone = (y: number, height: number): TapZone => zone(y, height, 0.28, 0.72);
