// The arithmetic of the two-page spread: which page sits on which half, where a step leads, which way
// the leaf turns and what it shows, the page size and the leaf's look for each effect.
import type { CSSProperties } from "react";
import { curlShade, curlShadeOpacity, type Step } from "../flip";

/** Every turn, commit and return of a spread takes this long, whatever the page-turn speed. */
export const SPREAD_TURN_MS = 420;
/** A drag commits past this progress (exactly this rests). */
export const SPREAD_COMMIT_P = 0.3;
/** Largest strip angle of the spread's CSS curl: the leaf lies flat on the other half at the end. */
export const SPREAD_MAX_ANGLE = 180;

/** Pages of the spread whose first page is n: n and n + 1, the second on the left for right-to-left books. */
export const spreadPair = (n: number, rtl: boolean) => (rtl ? { left: n + 1, right: n } : { left: n, right: n + 1 });

/** The first page of the spread a step leads to, or null outside the book. */
export function spreadTarget(n: number, s: Step, pageCount: number): number | null {
  const t = n + 2 * s;
  return t >= 0 && t < pageCount ? t : null;
}

/** Which way the leaf moves for step s: 1 lies on the right half and turns left, −1 the mirror. */
export const leafDirection = (s: Step, rtl: boolean): Step => (rtl ? (-s as Step) : s);

/** The page the leaf shows: the one on the half it lifts from, in the spread now shown. */
export function leafPage(n: number, s: Step, rtl: boolean): number {
  const pair = spreadPair(n, rtl);
  return leafDirection(s, rtl) === 1 ? pair.right : pair.left;
}

/** The last spread's first page: page count − 1 − ((page count − 1) mod 2), 0 for an empty book. */
export function lastSpread(pageCount: number): number {
  if (pageCount <= 0) return 0;
  const last = pageCount - 1;
  return last - (last % 2);
}

/** One page's size: the host's, else as tall as fits with two pages side by side. */
export function spreadPageSize(boxW: number, boxH: number, aspect: number, pageSize?: { w: number; h: number }): { w: number; h: number; overflow: boolean } {
  const a = aspect > 0 && Number.isFinite(aspect) ? aspect : 1;
  let w: number;
  let h: number;
  if (pageSize) ({ w, h } = pageSize);
  else {
    h = Math.max(200, Math.min(boxH, boxW / 2 / a));
    w = h * a;
  }
  return { w, h, overflow: 2 * w > boxW + 1 || h > boxH + 1 };
}

/** Progress of a drag moved `dx` px over pages `pageW` wide, for a leaf turning in direction d. */
export function spreadDragProgress(dx: number, pageW: number, d: Step): number {
  const f = dx / Math.max(1, pageW);
  return Math.min(1, Math.max(0, d === 1 ? -f : f));
}

/** Whether a release turns the spread: a click whenever the target exists, a drag past 0.3. */
export const spreadCommits = (click: boolean, p: number, targetInBook: boolean) => targetInBook && (click || p > SPREAD_COMMIT_P);

export type SpreadEffect = "curl" | "slide" | "fade";

/** The leaf's transform and opacity, and its shade's, at progress p in direction d. */
export function leafStyle(mode: SpreadEffect, p: number, d: Step, shown: boolean): { leaf: CSSProperties; shade: CSSProperties | null } {
  const s = Math.sin(Math.PI * p);
  const origin = d === -1 ? "right center" : "left center";
  const visible = (o: number) => (shown ? o : 0);
  switch (mode) {
    case "slide":
      return {
        leaf: { transform: `translate3d(${-d * p * 100}%, 0, 0)`, opacity: visible(1), transformOrigin: origin },
        shade: { opacity: s * 0.2, backgroundImage: `linear-gradient(${d === 1 ? 270 : 90}deg, rgba(0,0,0,.38), rgba(0,0,0,0) 70%)` },
      };
    case "fade":
      return { leaf: { opacity: visible(1 - p), transformOrigin: origin }, shade: { opacity: 0 } };
    default:
      return { leaf: { opacity: visible(1), transformOrigin: origin }, shade: { opacity: curlShadeOpacity(p), backgroundImage: curlShade(d) } };
  }
}
