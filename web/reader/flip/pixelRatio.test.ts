import { afterEach, describe, expect, it, vi } from "vitest";
import { canvasScale, currentPixelRatio } from "./pixelRatio";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("canvas sizing", () => {
  it.each([
    [3, 4000, 4000, Math.SQRT2], // the pixel budget wins
    [3, 300, 400, 3], // a small page gets the full ratio
    [2, 0, 0, 2], // an empty box counts as one pixel
    [3, 100_000, 100_000, 0.35], // never below the floor
    [1, 5000, 6000, 1], // under budget at ratio 1
  ])("ratio %f, %i × %i → scale %f", (ratio, w, h, scale) => {
    expect(canvasScale(ratio, w, h)).toBeCloseTo(scale, 6);
  });

  it("keeps a zoomed page on a 1920 × 1080 screen within 32 million pixels", () => {
    const w = 1920 * 4;
    const h = 1080 * 4;
    const s = canvasScale(3, w, h);
    expect(Math.round(w * s) * Math.round(h * s)).toBeLessThanOrEqual(32_000_000 + w + h);
  });

  it.each([
    [undefined, 1],
    [0, 1],
    [1.5, 1.5],
    [4, 3],
  ])("device pixel ratio %s reads as %f", (dpr, ratio) => {
    vi.stubGlobal("window", { devicePixelRatio: dpr });
    expect(currentPixelRatio()).toBe(ratio);
  });
});
