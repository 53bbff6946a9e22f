// The brand strip at the bottom of exported SVG and PNG pictures: a hairline and two centred lines that
// link to the product's download page.

export interface BrandRecord {
  product: string;
  slogan: string;
  support: string;
  /** The download page; only an http(s) address is ever written into a file. */
  download: string;
}

export const BRAND: BrandRecord = {
  product: "Quillmar",
  slogan: "读过的，都留下来",
  support: "由 Quillmar 离线阅读器生成",
  download: "https://quillmar.app/download",
};

export const brandWatermarkHeight = 60;

export const BRAND_FONT = "-apple-system,BlinkMacSystemFont,'Segoe UI','Microsoft YaHei','PingFang SC',sans-serif";

/** The address when it is an http(s) URL, else "" (a settings value like "javascript:" never reaches a file). */
export function safeLinkUrl(url: string): string {
  try {
    const parsed = new URL(url);
    return parsed.protocol === "http:" || parsed.protocol === "https:" ? url : "";
  } catch {
    return "";
  }
}

const esc = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/** The strip's SVG elements, one per line, for a picture `width` wide whose strip starts at `y`. */
export function BrandWatermarkSvg(width: number, y: number, tone: "onLight" | "onDark", brand: BrandRecord = BRAND): string {
  const rgb = tone === "onLight" ? "31,29,27" : "255,255,255";
  const id = `wm-grad-${Math.round(y)}`;
  const cx = width / 2;
  const lines = [
    `<defs><linearGradient id="${id}" x1="0" y1="0" x2="1" y2="0">` +
      `<stop offset="0" stop-color="rgb(${rgb})" stop-opacity="0"/>` +
      `<stop offset="0.5" stop-color="rgb(${rgb})" stop-opacity="0.22"/>` +
      `<stop offset="1" stop-color="rgb(${rgb})" stop-opacity="0"/></linearGradient></defs>`,
    `<rect x="0" y="${y}" width="${width}" height="1" fill="url(#${id})"/>`,
  ];
  const texts = [
    `<text x="${cx}" y="${y + 26}" text-anchor="middle" font-family="${BRAND_FONT}" font-size="12" font-weight="700" letter-spacing="0.3" fill="rgb(${rgb})" fill-opacity="0.92">📖 ${esc(brand.product)} | ${esc(brand.slogan)}</text>`,
    `<text x="${cx}" y="${y + 44}" text-anchor="middle" font-family="${BRAND_FONT}" font-size="10" fill="rgb(${rgb})" fill-opacity="0.4">${esc(brand.support)}</text>`,
  ];
  const url = safeLinkUrl(brand.download);
  if (!url) return [...lines, ...texts].join("\n");
  return [...lines, `<a href="${esc(url)}" xlink:href="${esc(url)}" target="_blank" rel="noopener noreferrer">`, ...texts, "</a>"].join("\n");
}

/** The picture without its link elements (their content stays), for drawing into a canvas. */
export function stripSvgLinks(svg: string): string {
  return svg.replace(/<a\b[^>]*>/g, "").replace(/<\/a>/g, "");
}
