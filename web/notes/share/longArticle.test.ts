import { describe, expect, it } from "vitest";
import { longArticleMetrics } from "./longArticle";

describe("long article metrics", () => {
  it.each<[number, number, number, number]>([
    [1242, 54, 114, 1014],
    [1080, 47, 99, 882],
  ])("at width %d: PAD %d, content from %d, %d wide", (width, pad, x, w) => {
    const m = longArticleMetrics(width);
    expect([m.PAD, m.CONTENT_X, m.CONTENT_W]).toEqual([pad, x, w]);
  });

  it.each<["classic" | "minimal" | "magazine", number]>([
    ["classic", 22],
    ["minimal", 24],
    ["magazine", 78],
  ])("indents quotes in the %s layout by %d", (layout, indent) => expect(longArticleMetrics(1242, layout).quoteIndent).toBe(indent));
});
