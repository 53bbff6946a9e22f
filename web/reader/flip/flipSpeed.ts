// The page-turn speed: one value for the whole application, kept in local storage.
import { useSyncExternalStore } from "react";

export const FLIP_SPEED_KEY = "qm.flip.speed.v2";
export const DEFAULT_FLIP_SPEED = 50;

const clampSpeed = (n: number) => Math.min(100, Math.max(0, Math.round(n)));

/** Reads a stored speed: missing or not a finite number → 50, else rounded into 0..100 ("" reads as 0). */
export function parseFlipSpeed(raw: string | null | undefined): number {
  if (raw === null || raw === undefined) return DEFAULT_FLIP_SPEED;
  const n = Number(raw);
  return Number.isFinite(n) ? clampSpeed(n) : DEFAULT_FLIP_SPEED;
}

function readStored(): number {
  try {
    return parseFlipSpeed(typeof localStorage === "undefined" ? null : localStorage.getItem(FLIP_SPEED_KEY));
  } catch {
    return DEFAULT_FLIP_SPEED;
  }
}

let speed = readStored();
const listeners = new Set<() => void>();

export function getFlipSpeed(): number {
  return speed;
}

/** Milliseconds of a full page turn at `s` (the current speed by default): 2000 at 0, 1100 at 50, 200 at 100. */
export function flipDurationMs(s: number = speed): number {
  return 2000 - 18 * s;
}

/** Rounds and clamps v (not a finite number → 50); a change is stored and announced to every subscriber. */
export function setFlipSpeed(v: number): void {
  const next = typeof v === "number" && Number.isFinite(v) ? clampSpeed(v) : DEFAULT_FLIP_SPEED;
  if (next === speed) return;
  speed = next;
  try {
    localStorage.setItem(FLIP_SPEED_KEY, String(next));
  } catch {
    // the in-memory value still applies
  }
  for (const fn of [...listeners]) fn();
}

/** Calls `fn` after every change of the speed; returns the unsubscribe function. */
export function subscribe(fn: () => void): () => void {
  listeners.add(fn);
  return () => {
    listeners.delete(fn);
  };
}
export { subscribe as subscribeFlipSpeed };

/** The current speed and its setter; re-renders on every change. */
export function useFlipSpeed(): [number, (v: number) => void] {
  return [useSyncExternalStore(subscribe, getFlipSpeed, getFlipSpeed), setFlipSpeed];
}
