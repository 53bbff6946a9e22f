// How each turn effect moves the front page and darkens it, for progress p and direction d.
import type { CSSProperties } from "react";
import type { Step } from "./turnMath";

export type FlipEffect = "curl" | "slide" | "fade";

/** The effect actually shown: unknown modes curl; a vertical view slides where it would curl. */
export function shownEffect(mode: string, vertical: boolean): FlipEffect {
  const e: FlipEffect = mode === "slide" || mode === "fade" ? mode : "curl";
  return e === "curl" && vertical ? "slide" : e;
}

const SOFT_EDGE = (deg: number) => `linear-gradient(${deg}deg, rgba(0,0,0,.45), rgba(0,0,0,0) 42%)`;

export const curlShade = (d: Step) =>
  `linear-gradient(${d === 1 ? 90 : 270}deg, rgba(0,0,0,.50) 0%, rgba(0,0,0,.18) 22%, rgba(0,0,0,.02) 52%, rgba(255,255,255,.30) 74%, rgba(255,255,255,.06) 100%)`;

export const curlShadeOpacity = (p: number) => Math.sin(Math.PI * p) * 0.45;

/**
 * The front layer's transform while the page moves. At rest it has none: WebKitGTK's compositor shows a
 * page held in its own 3D layer shifted, clipped or stale once the layer changes, so the layers of a turn
 * exist only while it runs (flip.css gives `will-change`, the backface and the perspective the same life).
 */
export function frontLayerStyle(e: FlipEffect, vertical: boolean, p: number, d: Step, moving = true): CSSProperties {
  if (!moving) return {};
  switch (e) {
    case "slide":
      return { transform: vertical ? `translate3d(0, ${-d * p * 100}%, 0)` : `translate3d(${-d * p * 100}%, 0, 0)` };
    case "fade":
      return { opacity: 1 - p };
    default:
      return { transform: "perspective(2600px)", transformOrigin: d === 1 ? "left center" : "right center", transformStyle: "preserve-3d" };
  }
}

/** The shade over the front page; the curl carries its shade in its strips instead. */
export function shadeStyle(e: FlipEffect, vertical: boolean, p: number, d: Step): CSSProperties | null {
  const s = Math.sin(Math.PI * p);
  if (e === "slide") {
    const deg = vertical ? (d === 1 ? 180 : 0) : d === 1 ? 90 : 270;
    return { opacity: s * 0.26, backgroundImage: SOFT_EDGE(deg) };
  }
  if (e === "fade") return { opacity: s * 0.12, backgroundImage: SOFT_EDGE(90) };
  return null;
}
