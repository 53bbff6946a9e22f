import { describe, expect, it } from "vitest";
import { longArticleMetrics } from "./longArticle";

// the lengths of the 1242-pixel design
const DESIGN = {
  title: { size: 62, line: 92 },
  sub: { size: 32, line: 52 },
  heading: { size: 40, line: 60, top: 62 },
  quote: { size: 46, line: 74, top: 42, bottom: 26 },
  note: { size: 38, line: 62, top: 32, bottom: 26 },
  ruleMargin: 44,
  footerQr: 320,
  footer: 130,
  qr: 200,
  watermark: 128,
};

const scaleAll = (v: unknown, k: number): unknown =>
  typeof v === "number" ? Math.round(v * k) : Object.fromEntries(Object.entries(v as object).map(([key, x]) => [key, scaleAll(x, k)]));

describe("long article metrics", () => {
  it.each<[number, number, number, number]>([
    [1242, 54, 114, 1014],
    [1080, 47, 99, 882],
  ])("at width %d: PAD %d, content from %d, %d wide, every length scaled", (width, pad, x, w) => {
    const m = longArticleMetrics(width);
    expect([m.PAD, m.CONTENT_X, m.CONTENT_W]).toEqual([pad, x, w]);
    expect(m).toMatchObject(scaleAll(DESIGN, width / 1242) as object);
  });

  it.each<["classic" | "minimal" | "magazine", number, number]>([
    ["classic", 1242, 22],
    ["minimal", 1242, 24],
    ["magazine", 1242, 78],
    ["magazine", 1080, 68],
  ])("indents quotes in the %s layout at width %d by %d", (layout, width, indent) => expect(longArticleMetrics(width, layout).quoteIndent).toBe(indent));
});
