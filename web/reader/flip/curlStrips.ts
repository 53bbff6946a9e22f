// The CSS stand-in for the page curl: the page cut into vertical strips, each rotated about its hinge-side
// edge, chained so that the sheet bends more at its free edge early in the turn.
import type { Step } from "./turnMath";

export const STRIP_COUNT = 18;
/** Largest rotation of a strip in the page-turn view, degrees; strips past 90° hide their back faces. */
export const FLIP_MAX_ANGLE = 178;

export interface StripBox {
  /** Left edge in the page, CSS pixels. */
  left: number;
  width: number;
  /** Rotation about the Y axis, degrees. */
  angle: number;
  /** The edge the strip turns about. */
  origin: "left" | "right";
  /** Where this strip's slice starts in the page image, CSS pixels. */
  sliceX: number;
}

/** Strips of a page W wide at progress p of a turn in direction d, the largest angle being `maxAngle`. */
export function curlStrips(W: number, d: Step, p: number, maxAngle = FLIP_MAX_ANGLE, n = STRIP_COUNT): StripBox[] {
  const w = W / n;
  const reversed = d === -1;
  const a0 = -d * maxAngle * p;
  const bend = p < 0.5 ? 0.5 * Math.sin(2 * Math.PI * p) : 0;
  const out: StripBox[] = [];
  let offset = 0;
  for (let i = 0; i < n; i++) {
    const t0 = (i + 0.5) / n;
    const t = reversed ? 1 - t0 : t0;
    const angle = a0 * (1 - bend * Math.sin((t * Math.PI) / 2));
    out.push({
      left: reversed ? W - offset - w : offset,
      width: w,
      angle,
      origin: reversed ? "right" : "left",
      sliceX: reversed ? W - (i + 1) * w : i * w,
    });
    offset += w * Math.cos((angle * Math.PI) / 180);
  }
  return out;
}
