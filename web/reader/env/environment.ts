// Is this a phone? The reader, the install prompt and the AI tools share one rule: at least two of four
// signals (a narrow window, touch, no hover, a mobile user agent).
import { useEffect, useRef } from "react";

export interface EnvironmentSignals {
  ua?: string;
  width?: number;
  touchPoints?: number;
  hoverNone?: boolean;
}

const MOBILE_UA = ["android", "iphone", "ipad", "ipod", "mobile", "windows phone", "blackberry", "harmonyos"];

export function isMobileEnvironment({ ua = "", width = 9999, touchPoints = 0, hoverNone = false }: EnvironmentSignals): boolean {
  const lower = ua.toLowerCase();
  const signals = [width <= 820, touchPoints > 0, hoverNone, MOBILE_UA.some((s) => lower.includes(s))];
  return signals.filter(Boolean).length >= 2;
}

/** The same rule under the name the shell and the AI tools use. */
export const isPhoneLike = isMobileEnvironment;

export function isIosDevice({ ua = "", touchPoints = 0 }: { ua?: string; touchPoints?: number }): boolean {
  const lower = ua.toLowerCase();
  return /iphone|ipad|ipod/.test(lower) || (lower.includes("macintosh") && touchPoints > 1);
}

export interface Environment {
  mobile: boolean;
  ios: boolean;
}

function hoverNone(): boolean {
  try {
    return typeof window.matchMedia === "function" && window.matchMedia("(hover: none)").matches;
  } catch {
    return false;
  }
}

/** Read afresh on each call. */
export function detectEnvironment(): Environment {
  if (typeof window === "undefined") return { mobile: false, ios: false };
  const ua = typeof navigator !== "undefined" ? navigator.userAgent ?? "" : "";
  const width = window.innerWidth || 800;
  const touchPoints = typeof navigator !== "undefined" ? navigator.maxTouchPoints ?? 0 : 0;
  return {
    mobile: isMobileEnvironment({ ua, width, touchPoints, hoverNone: hoverNone() }),
    ios: isIosDevice({ ua, touchPoints }),
  };
}

/** Calls the latest callback with the phone flag at mount and on every resize, rotation and visual-viewport resize. */
export function useMobileWatch(callback: (mobile: boolean) => void): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    const update = () => latest.current(detectEnvironment().mobile);
    update();
    window.addEventListener("resize", update);
    window.addEventListener("orientationchange", update);
    const vv = window.visualViewport;
    vv?.addEventListener("resize", update);
    return () => {
      window.removeEventListener("resize", update);
      window.removeEventListener("orientationchange", update);
      vv?.removeEventListener("resize", update);
    };
  }, []);
}
