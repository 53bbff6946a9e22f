import { afterEach, describe, expect, it, vi } from "vitest";
import { canvasPixels, canvasScale, currentPixelRatio } from "./pixelRatio";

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

  it.each([
    [3, 1920 * 4, 1080 * 4],
    [2, 7520, 7520 / 0.75],
    [1, 6000, 5400],
  ])("keeps a canvas at ratio %f of %f × %f within 32 million pixels, rounding down only when it must", (ratio, w, h) => {
    const { scale, pw, ph } = canvasPixels(ratio, w, h);
    expect(pw * ph).toBeLessThanOrEqual(32_000_000);
    expect(pw * ph).toBeGreaterThan(31_900_000);
    expect(Math.abs(pw - w * scale)).toBeLessThan(1);
  });

  it("rounds to nearest when that fits", () => {
    expect(canvasPixels(2, 300.4, 400.6)).toEqual({ scale: 2, pw: 601, ph: 801 });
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
