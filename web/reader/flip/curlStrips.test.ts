import { describe, expect, it } from "vitest";
import { curlStrips, STRIP_COUNT } from "./curlStrips";

describe("curl strips", () => {
  it("tile the page exactly at rest, in either direction", () => {
    for (const d of [1, -1] as const) {
      const strips = curlStrips(360, d, 0);
      expect(strips).toHaveLength(STRIP_COUNT);
      for (const s of strips) {
        expect(s.angle === 0).toBe(true);
        expect(s.left).toBeCloseTo(s.sliceX, 9);
        expect(s.width).toBe(20);
      }
      expect(strips[0].origin).toBe(d === 1 ? "left" : "right");
      expect(strips[0].sliceX).toBe(d === 1 ? 0 : 340);
    }
  });

  it("bend the free edge by about half the hinge's angle at a quarter turn, and not at all from half way", () => {
    const quarter = curlStrips(360, 1, 0.25);
    const hinge = quarter[0].angle;
    const free = quarter[STRIP_COUNT - 1].angle;
    expect(hinge).toBeCloseTo(-178 * 0.25 * (1 - 0.5 * Math.sin(Math.PI / 72)), 6);
    expect(free / hinge).toBeGreaterThan(0.5);
    expect(free / hinge).toBeLessThan(0.52);
    for (const p of [0.5, 0.8, 1]) {
      const angles = curlStrips(360, -1, p).map((s) => s.angle);
      expect(new Set(angles)).toEqual(new Set([178 * p]));
    }
  });

  it("chain each strip to the end of the one before", () => {
    const strips = curlStrips(360, 1, 0.4);
    for (let i = 1; i < strips.length; i++) {
      const prev = strips[i - 1];
      expect(strips[i].left).toBeCloseTo(prev.left + prev.width * Math.cos((prev.angle * Math.PI) / 180), 9);
    }
    const reversed = curlStrips(360, -1, 0.4);
    expect(reversed[1].left).toBeCloseTo(360 - 20 * Math.cos((reversed[0].angle * Math.PI) / 180) - 20, 9);
  });
});
