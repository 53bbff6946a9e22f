import { describe, expect, it } from "vitest";
import { CurlFrameStats } from "./curlFrames";
import { curlFold, curlPixel, type Rgb, type Sampler } from "./curlReference";

const RED: Rgb = [1, 0, 0];
const WHITE: Rgb = [1, 1, 1];
const BLUE: Rgb = [0, 0, 1];
/** A red page with a white paper rim along its left and top edges; the page beneath is blue. */
const front: Sampler = (u, v) => (u < 0.02 || v < 0.02 ? WHITE : RED);
const back: Sampler = () => BLUE;

describe("curl geometry", () => {
  it.each([
    // p, v, fold f, radius R
    [0.5, 0, 0.5225, 0.092],
    [0.5, 1, 0.4775, 0.092],
    [0.5, 0.5, 0.5, 0.092],
    [0, 0.3, 1, 0],
    [1, 0.3, 0, 0],
  ])("at p = %s, v = %s the fold lies at %s with radius %s", (p, v, f, R) => {
    const fold = curlFold(p, v);
    expect(fold.f).toBeCloseTo(f, 9);
    expect(fold.R).toBeCloseTo(R, 9);
    expect(fold.K).toBeCloseTo(Math.max(0, p - Math.PI * R), 9);
  });

  it("shows the front page at rest and the page beneath once turned, with no shadow or edge", () => {
    for (const mirrored of [false, true])
      for (const [u, v] of [[0.1, 0.5], [0.5, 0.5], [0.99, 0.99], [0.5, 0.01]]) {
        expect(curlPixel(front, back, u, v, 0, mirrored)).toEqual(front(u, v));
        expect(curlPixel(front, back, u, v, 1, mirrored)).toEqual(BLUE);
      }
  });

  it("moves the fold from the right edge for direction 1 and from the left edge for direction −1", () => {
    // a tenth into the turn: the far side of the fold shows the page beneath, the near side the page
    const p = 0.1;
    expect(curlPixel(front, back, 0.99, 0.5, p, false)[2]).toBeGreaterThan(0.5);
    expect(curlPixel(front, back, 0.3, 0.5, p, false)[0]).toBeCloseTo(1, 3);
    expect(curlPixel(front, back, 0.01 + 0.005, 0.5, p, true)[2]).toBeGreaterThan(0.5);
    expect(curlPixel(front, back, 0.7, 0.5, p, true)[0]).toBeCloseTo(1, 3);
  });

  it("casts the contact shadow only just beyond the free edge of the turned paper", () => {
    const { f, K } = curlFold(0.3, 0.5);
    const g = f - K;
    expect(curlPixel(front, back, g - 0.004, 0.5, 0.3, false)[0]).toBeLessThan(0.8);
    expect(curlPixel(front, back, g - 0.2, 0.5, 0.3, false)[0]).toBeGreaterThan(0.999);
  });

  it("lays the back of the turned paper, paper-coloured, between the free edge and the fold", () => {
    const { f, K } = curlFold(0.7, 0.5);
    const c = curlPixel(front, back, f - K / 2, 0.5, 0.7, false);
    // paper (white) with a 3 % ghost of the red print, slightly shaded
    expect(c[0]).toBeGreaterThan(0.85);
    expect(c[1]).toBeGreaterThan(0.85);
    expect(c[1]).toBeLessThan(c[0]);
  });
});

describe("curl frame statistics", () => {
  const run = (intervals: number[]) => {
    const s = new CurlFrameStats();
    let t = 1000;
    s.record(t);
    for (const dt of intervals) s.record((t += dt));
    return s;
  };
  it.each([
    ["32 draws 40 ms apart", Array(31).fill(40), 0],
    ["31 draws 40 ms apart", Array(30).fill(40), 1],
    ["alternating 40 and 10 ms over 200 draws", Array.from({ length: 199 }, (_, i) => (i % 2 ? 10 : 40)), 1],
    ["frames at exactly 26 ms", Array(60).fill(26), 1],
  ])("%s → quality %s", (_, intervals, quality) => {
    expect(run(intervals as number[]).quality).toBe(quality);
  });

  it("never comes back once degraded, and counts the first draw as no interval", () => {
    const s = run(Array(31).fill(40));
    for (let i = 0; i < 100; i++) s.record(s.lastAt + 5);
    expect(s.quality).toBe(0);
    const fresh = new CurlFrameStats();
    fresh.record(0);
    fresh.record(100);
    expect(fresh.slow).toBe(1);
  });
});
