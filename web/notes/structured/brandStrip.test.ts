// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { BRAND, BrandWatermarkSvg, httpUrl, stripSvgLinks } from "./brandStrip";
import { checkSvgWithTools, svgTexts, TOOL_TIMEOUT } from "./testkit/svgTools";

const wrap = (inner: string, w = 600, h = 100) =>
  `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">\n${inner}\n</svg>`;

describe("the brand strip", { timeout: TOOL_TIMEOUT }, () => {
  it("draws the hairline gradient named by its y, the product line and the credit line under a safe link", () => {
    const svg = BrandWatermarkSvg(600, 30.4, "onLight");
    expect(svg).toContain('id="wm-grad-30"');
    expect(svg).toContain('fill="url(#wm-grad-30)"');
    expect(svg).toContain("rgb(31,29,27)");
    expect(svg).toContain(`href="${BRAND.download}"`);
    expect(svg).toContain('target="_blank" rel="noopener noreferrer"');
    expect(svgTexts(wrap(svg))).toEqual([`📖 Quillmar | ${BRAND.slogan}`, BRAND.support]);
    expect(checkSvgWithTools(wrap(svg))).toEqual({ width: 600, height: 100 });
  });

  it("is white on dark pictures", () => expect(BrandWatermarkSvg(600, 0, "onDark")).toContain("rgb(255,255,255)"));

  it.each([
    ["javascript:alert(1)", false],
    ["data:text/html,x", false],
    ["file:///etc/passwd", false],
    ["not a url", false],
    ["https://quillmar.app/download?a=1&b=2", true],
    ["http://example.com/", true],
  ])("links %s only when it is http(s): %s", (url, linked) => {
    const svg = BrandWatermarkSvg(600, 0, "onLight", { ...BRAND, download: url });
    expect(svg.includes("<a ")).toBe(linked);
    expect(httpUrl(url) !== "").toBe(linked);
  });

  it("is XML with an escaped link", () => {
    const svg = BrandWatermarkSvg(600, 0, "onLight", { ...BRAND, download: 'https://a.example/?x=1&y="2"' });
    expect(svg).toContain('href="https://a.example/?x=1&amp;y=%222%22"');
    checkSvgWithTools(wrap(svg));
  });

  it("keeps the texts when the links are stripped", () => {
    const stripped = stripSvgLinks(wrap(BrandWatermarkSvg(600, 0)));
    expect(stripped).not.toMatch(/<a\b|<\/a>|href/);
    expect(svgTexts(stripped)).toHaveLength(2);
  });
});
