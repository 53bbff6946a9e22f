// The spread's drop shadow in Chromium: the nine-slice image spread.css paints matches the box shadow it
// stands for, around a box of the spread's corners, to within a few levels of grey.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, shotIntoPage, type BrowserSession, type ShotPixels } from "./harness";

const SPREAD = join(import.meta.dirname, "..", "reader", "spread");
/** The look the image stands for. */
const BOX_SHADOW = "0 14px 44px #00000080";
/** The box both are painted around (at LEFT, and again SHIFT px to its right), and its corner radius. */
const [LEFT, TOP, W, H, R] = [100, 140, 420, 300, 4];
const SHIFT = 620;

/** `.spread`'s border-image declaration, its image inlined. */
function spreadBorderImage(): string {
  const css = readFileSync(join(SPREAD, "spread.css"), "utf8");
  const decl = /\n\.spread \{[^}]*?\bborder-image:\s*([^;]+);/.exec(css)?.[1];
  if (!decl) throw new Error("spread.css: .spread has no border-image");
  const png = readFileSync(join(SPREAD, "spreadShadow.png")).toString("base64");
  return decl.replace(/url\("\.\/spreadShadow\.png"\)/, `url("data:image/png;base64,${png}")`);
}

describe("the spread's shadow image", () => {
  let session: BrowserSession;
  beforeAll(async () => {
    session = await launchBrowser({ viewport: { width: 1240, height: 640 } });
  });
  afterAll(() => session.close());

  it("paints the spread's box shadow", async () => {
    const { page } = session;
    // the same box twice, side by side: with the box shadow, and with the image
    const box = `position: absolute; top: ${TOP}px; width: ${W}px; height: ${H}px; border-radius: ${R}px; background: #fff;`;
    await page.setContent(`<body style="margin: 0; background: #fff">
      <div style="${box} left: ${LEFT}px; box-shadow: ${BOX_SHADOW}"></div>
      <div style='${box} left: ${LEFT + SHIFT}px; border-image: ${spreadBorderImage()}'></div></body>`);
    await shotIntoPage(page, await page.screenshot());
    const diff = await page.evaluate(([left, top, w, h, r, shift]) => {
      const { data: d, width } = (window as unknown as ShotPixels).__shot;
      // the spread's pages are square and cover its rounded corners: the shadow in their cut-outs is never seen
      const near = (v: number, from: number, size: number) => v >= from && v < from + size && (v < from + r || v >= from + size - r);
      const inCorner = (x: number, y: number) => near(x, left, w) && near(y, top, h);
      // each box and 100 px around it, where its shadow falls (the other's stays 34 px away)
      let max = 0;
      let sum = 0;
      let n = 0;
      let dark = 0;
      for (let y = top - 100; y < top + h + 100; y++) {
        for (let x = left - 100; x < left + w + 100; x++) {
          if (inCorner(x, y)) continue;
          const a = (y * width + x) * 4;
          const b = a + shift * 4;
          const delta = Math.abs(d[a] - d[b]);
          max = Math.max(max, delta);
          sum += delta;
          n++;
          dark = Math.max(dark, 255 - d[a]);
        }
      }
      return { max, mean: sum / n, dark };
    }, [LEFT, TOP, W, H, R, SHIFT] as const);
    // the shadow is there at all (a box shadow this strong darkens white by about a quarter next to the box)
    expect(diff.dark).toBeGreaterThan(50);
    expect(diff.max).toBeLessThanOrEqual(4);
    expect(diff.mean).toBeLessThan(0.5);
  });
});
