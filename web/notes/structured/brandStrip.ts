// The brand strip at the bottom of exported SVG and PNG pictures (report cards, mind maps): a hairline, the
// product line with the slogan and a small credit line, linked to the download page.
import { escapeSvg, num } from "./svgText";

/** The product's brand record: the name, slogan, credit line and addresses exported pictures carry. */
export interface BrandRecord {
  product: string;
  slogan: string;
  support: string;
  download: string;
  home: string;
}

export const BRAND: BrandRecord = {
  product: "Quillmar",
  slogan: "把读过的书，变成自己的东西",
  support: "由 Quillmar 阅读器生成",
  download: "https://quillmar.app/download",
  home: "https://quillmar.app",
};

/** "Quillmar | slogan". */
export const brandLine = (brand: BrandRecord = BRAND) => `${brand.product} | ${brand.slogan}`;

export const brandWatermarkHeight = 60;

export const SYSTEM_FONT_STACK = "-apple-system,BlinkMacSystemFont,'Segoe UI','Microsoft YaHei','PingFang SC',sans-serif";

/** The address when it is an absolute http(s) URL, else "". */
export function httpUrl(url: string): string {
  try {
    const u = new URL(String(url ?? "").trim());
    return u.protocol === "http:" || u.protocol === "https:" ? u.href : "";
  } catch {
    return "";
  }
}

export type BrandTone = "onLight" | "onDark";

/** The strip's SVG elements for a picture `width` wide, its hairline at `y`. */
export function BrandWatermarkSvg(width: number, y: number, tone: BrandTone = "onLight", brand: BrandRecord = BRAND): string {
  const rgb = tone === "onDark" ? "255,255,255" : "31,29,27";
  const colour = `rgb(${rgb})`;
  const id = `wm-grad-${Math.round(y)}`;
  const mid = num(width / 2);
  const texts = [
    `<text x="${mid}" y="${num(y + 26)}" text-anchor="middle" font-family="${SYSTEM_FONT_STACK}" font-size="12" font-weight="700" fill="${colour}" fill-opacity="0.92" letter-spacing="0.3">📖 ${escapeSvg(brandLine(brand))}</text>`,
    `<text x="${mid}" y="${num(y + 44)}" text-anchor="middle" font-family="${SYSTEM_FONT_STACK}" font-size="10" fill="${colour}" fill-opacity="0.4">${escapeSvg(brand.support)}</text>`,
  ];
  const href = escapeSvg(httpUrl(brand.download));
  const linked = href
    ? [`<a href="${href}" xlink:href="${href}" target="_blank" rel="noopener noreferrer">`, ...texts, "</a>"]
    : texts;
  return [
    `<defs><linearGradient id="${id}" x1="0" y1="0" x2="1" y2="0">` +
      `<stop offset="0" stop-color="${colour}" stop-opacity="0"/>` +
      `<stop offset="0.5" stop-color="${colour}" stop-opacity="0.22"/>` +
      `<stop offset="1" stop-color="${colour}" stop-opacity="0"/></linearGradient></defs>`,
    `<rect x="0" y="${num(y)}" width="${num(width)}" height="1" fill="url(#${id})"/>`,
    ...linked,
  ].join("\n");
}

/** The SVG without its links (their contents stay): what is rasterised for PNG, JPEG and PDF pictures. */
export const stripSvgLinks = (svg: string) => svg.replace(/<a\b[^>]*>/g, "").replace(/<\/a>/g, "");
