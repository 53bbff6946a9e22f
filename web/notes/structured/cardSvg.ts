// The long report card: a title, a subtitle and typed blocks laid out one under another as one SVG, with
// the brand strip at the bottom; and its PNG through the save routine.
import { blobToBytes, rasterizeSvg, saveExportBytes, type SaveResult } from "../../host/save";
import { BrandWatermarkSvg, brandWatermarkHeight, stripSvgLinks } from "./brandStrip";
import { escapeSvg, estimateTextWidth, num, wrapSvgText } from "./svgText";

export interface SvgCardTheme {
  bg: string;
  ink: string;
  sub: string;
  accent: string;
  accentSoft: string;
  cardBg: string;
  border: string;
}

export const SVG_CARD_THEME: SvgCardTheme = {
  bg: "#FFFFFF",
  ink: "#333333",
  sub: "#6B7280",
  accent: "#2563EB",
  accentSoft: "rgba(37,99,235,0.08)",
  cardBg: "#F9FAFB",
  border: "rgba(0,0,0,0.08)",
};

/** Bar colours of "card" blocks, by block index modulo 3. */
export const CARD_BAR_COLOURS = ["#2563EB", "#059669", "#D97706"];
const HEADING = "#111111";
export const SVG_CARD_FONT = "-apple-system,BlinkMacSystemFont,'Segoe UI','Microsoft YaHei','PingFang SC','Hiragino Sans GB',sans-serif";

export type SvgCardBlock =
  | { kind: "title"; text: string }
  | { kind: "meta"; items: string[] }
  | { kind: "h1"; text: string }
  | { kind: "term"; text: string }
  | { kind: "card"; term: string; tag?: string; lines?: { label?: string; text: string }[]; bullets?: string[] }
  | { kind: "h2"; text: string }
  | { kind: "p"; text: string }
  | { kind: "quote"; text: string }
  | { kind: "num"; index: number | string; text: string }
  | { kind: "check"; text: string }
  | { kind: "kv"; front: string; back: string; tag?: string }
  | { kind: "divider" }
  /** `body` must be `renderFlowchartSvg(…, {bare: true})` output: it goes into the card as it is */
  | { kind: "flow"; body: string; w: number; h: number }
  | { kind: "spacer"; h: number };

export interface SvgCard {
  title: string;
  subtitle?: string;
  blocks: SvgCardBlock[];
  theme?: Partial<SvgCardTheme>;
  width?: number;
  /** false leaves the brand strip off */
  watermark?: boolean;
}

export interface SvgCardResult {
  svg: string;
  width: number;
  height: number;
  /** top of the brand strip */
  watermarkY: number;
}

const MARGIN = 48;

interface Ctx {
  out: string[];
  t: SvgCardTheme;
  cw: number;
}

function text(c: Ctx, x: number, y: number, s: string, attrs: string): void {
  c.out.push(`<text x="${num(x)}" y="${num(y)}" ${attrs}>${escapeSvg(s)}</text>`);
}

const fill = (colour: string) => `fill="${escapeSvg(colour)}"`;

function rule(c: Ctx, y: number): void {
  c.out.push(`<rect x="${MARGIN}" y="${num(y)}" width="${num(c.cw)}" height="1" ${fill(c.t.border)}/>`);
}

/** Draws one block at y and returns its height (0 for kinds this card does not know). */
function drawBlock(c: Ctx, block: SvgCardBlock, index: number, y: number): number {
  const { t, cw } = c;
  switch (block.kind) {
    case "title":
      text(c, MARGIN, y + 20, block.text, `font-size="19" font-weight="600" ${fill(t.ink)}`);
      return 47;
    case "meta": {
      let x = MARGIN;
      for (const item of block.items ?? []) {
        const w = estimateTextWidth(item, 11.5) + 18;
        c.out.push(`<rect x="${num(x)}" y="${num(y + 4)}" width="${num(w)}" height="22" rx="11" ${fill(t.accentSoft)}/>`);
        text(c, x + w / 2, y + 19, item, `text-anchor="middle" font-size="11.5" ${fill(t.accent)}`);
        x += w + 8;
      }
      return 38;
    }
    case "h1": {
      const lines = wrapSvgText(block.text, 18, cw - 16);
      lines.forEach((l, n) => text(c, MARGIN, y + 16 + 28 * n, l, `font-size="20" font-weight="700" letter-spacing="0.2" ${fill(HEADING)}`));
      rule(c, y + 16 + 28 * (lines.length - 1) + 14);
      return lines.length * 29 + 48;
    }
    case "term": {
      const lines = wrapSvgText(block.text, 14, cw);
      lines.forEach((l, n) => text(c, MARGIN, y + 14 + 24 * n, l, `font-size="15" font-weight="700" ${fill(HEADING)}`));
      return lines.length * 22 + 20;
    }
    case "card": {
      const term = wrapSvgText(block.term, 14, cw - 32);
      const lines = (block.lines ?? []).filter((l) => l && typeof l.text === "string");
      const bullets = (block.bullets ?? []).filter((s) => typeof s === "string");
      const linePieces = lines.reduce((n, l) => n + wrapSvgText(l.text, 13.5, cw - 32).length, 0);
      const bulletPieces = bullets.map((s) => wrapSvgText(s, 13.5, cw - 46));
      const h = 32 + term.length * 25 + linePieces * 25 + bulletPieces.reduce((n, p) => n + p.length * 25 + 4, 0) + 16;
      c.out.push(`<rect x="${MARGIN}" y="${num(y)}" width="${num(cw)}" height="${num(h - 12)}" rx="6" ${fill(t.cardBg)}/>`);
      c.out.push(`<rect x="${MARGIN}" y="${num(y)}" width="3" height="${num(h - 12)}" ${fill(CARD_BAR_COLOURS[index % 3])}/>`);
      term.forEach((l, n) => text(c, 63, y + 27 + 26 * n, l, `font-size="15" font-weight="700" ${fill(HEADING)}`));
      if (block.tag) badge(c, MARGIN + cw - 12 - (estimateTextWidth(block.tag, 10) + 14), y + 12, block.tag);
      let at = y + 27 + 26 * term.length;
      for (const line of lines) {
        if (line.label) {
          text(c, 63, at, line.label, `font-size="11.5" ${fill(t.sub)}`);
          at += 18;
        }
        for (const piece of wrapSvgText(line.text, 13.5, cw - 27)) {
          text(c, 63, at, piece, `font-size="14" ${fill(t.ink)}`);
          at += 25;
        }
      }
      for (const pieces of bulletPieces) {
        pieces.forEach((piece, n) => {
          if (n === 0) c.out.push(`<circle cx="66" cy="${num(at - 11 + 8)}" r="2" ${fill(t.sub)}/>`);
          text(c, 76, at, piece, `font-size="14" ${fill(t.ink)}`);
          at += 25;
        });
        at += 4;
      }
      return h;
    }
    case "h2": {
      const lines = wrapSvgText(block.text, 16, cw);
      lines.forEach((l, n) => text(c, MARGIN, y + 16 + 26 * n, l, `font-size="16" font-weight="700" ${fill(HEADING)}`));
      rule(c, y + 16 + 26 * (lines.length - 1) + 12);
      return lines.length * 26 + 44;
    }
    case "p": {
      const lines = wrapSvgText(block.text, 15, cw);
      lines.forEach((l, n) => text(c, MARGIN, y + 14 + 27 * n, l, `font-size="15" ${fill(t.ink)}`));
      return lines.length * 27 + 24;
    }
    case "quote": {
      const lines = wrapSvgText(block.text, 14, cw - 22);
      c.out.push(`<rect x="${MARGIN}" y="${num(y + 2)}" width="3" height="${num(Math.max(16, lines.length * 23 - 4))}" ${fill(t.border)}/>`);
      lines.forEach((l, n) => text(c, 62, y + 18 + 23 * n, l, `font-size="14" ${fill(t.sub)}`));
      return lines.length * 23 + 22;
    }
    case "num":
    case "check": {
      const lines = wrapSvgText(block.text, 14.5, cw - 34);
      if (block.kind === "num") {
        c.out.push(`<circle cx="57" cy="${num(y + 12)}" r="9" ${fill(t.accentSoft)}/>`);
        text(c, 57, y + 16, String(block.index ?? ""), `text-anchor="middle" font-size="11" ${fill(t.accent)}`);
      } else
        c.out.push(`<rect x="49" y="${num(y + 4)}" width="13" height="13" rx="3" fill="none" stroke="${escapeSvg(t.accent)}" stroke-width="1.4"/>`);
      lines.forEach((l, n) => text(c, 74, y + 16 + 23 * n, l, `font-size="14.5" ${fill(t.ink)} fill-opacity="0.92"`));
      return lines.length * 23 + 12;
    }
    case "kv": {
      const front = wrapSvgText(block.front, 15, cw - 24);
      const back = wrapSvgText(block.back, 14, cw - 24);
      const h = front.length * 24 + back.length * 23 + 40;
      c.out.push(`<rect x="${MARGIN}" y="${num(y)}" width="${num(cw)}" height="${num(h - 10)}" rx="10" ${fill(t.cardBg)} stroke="${escapeSvg(t.border)}" stroke-width="1"/>`);
      // the badges sit clear above the first line's glyphs (which rise about a size above its baseline)
      const badgeY = y + 5;
      c.out.push(`<rect x="60" y="${num(badgeY)}" width="20" height="15" rx="4" ${fill(t.accentSoft)}/>`);
      text(c, 70, badgeY + 11, "问", `text-anchor="middle" font-size="9.5" ${fill(t.accent)}`);
      if (block.tag) badge(c, 86, badgeY, block.tag);
      front.forEach((l, n) => text(c, 62, y + 34 + 24 * n, l, `font-size="15" font-weight="600" ${fill(t.ink)}`));
      const badgeTop = y + 34 + 24 * (front.length - 1) + 4;
      c.out.push(`<rect x="60" y="${num(badgeTop)}" width="20" height="15" rx="4" ${fill(t.border)}/>`);
      text(c, 70, badgeTop + 11, "答", `text-anchor="middle" font-size="9.5" ${fill(t.sub)}`);
      back.forEach((l, n) => text(c, 62, badgeTop + 11 + 16 + 23 * n, l, `font-size="14" ${fill(t.sub)}`));
      return h;
    }
    case "divider":
      rule(c, y + 12);
      return 26;
    case "flow": {
      const w = Number(block.w) > 0 ? Number(block.w) : 1;
      const h = Number(block.h) > 0 ? Number(block.h) : 0;
      const scale = Math.round(Math.min(1, cw / w) * 1000) / 1000;
      c.out.push(`<g transform="translate(${MARGIN},${num(y + 6)}) scale(${scale})">`, String(block.body ?? ""), "</g>");
      return h * scale + 24;
    }
    case "spacer":
      return Number(block.h) > 0 ? Number(block.h) : 0;
    default:
      return 0;
  }
}

/** An outlined badge with a small grey text, its top-left corner at (x, y). */
function badge(c: Ctx, x: number, y: number, label: string): void {
  const w = estimateTextWidth(label, 10) + 14;
  c.out.push(`<rect x="${num(x)}" y="${num(y)}" width="${num(w)}" height="15" rx="4" fill="none" stroke="${escapeSvg(c.t.border)}" stroke-width="1"/>`);
  text(c, x + w / 2, y + 11, label, `text-anchor="middle" font-size="10" ${fill(c.t.sub)}`);
}

/** Lays out a report card; texts are estimated, so the result is the same everywhere. */
export function renderCardSvg(card: SvgCard): SvgCardResult {
  const W = Math.max(420, Math.round(Number(card.width) || 880));
  const t: SvgCardTheme = { ...SVG_CARD_THEME, ...card.theme };
  const c: Ctx = { out: [], t, cw: W - 2 * MARGIN };
  const subtitle = (card.subtitle ?? "").trim();
  text(c, MARGIN, 74, card.title ?? "", `font-size="27" font-weight="700" ${fill(t.ink)}`);
  if (subtitle) text(c, MARGIN, 102, subtitle, `font-size="13" ${fill(t.sub)}`);
  const barY = subtitle ? 116 : 86;
  c.out.push(`<rect x="${MARGIN}" y="${barY}" width="46" height="3" rx="1.5" ${fill(t.accent)}/>`);
  let y = barY + 24;
  (card.blocks ?? []).forEach((block, i) => {
    if (block && typeof block === "object") y += drawBlock(c, block, i, y);
  });
  const watermarkY = y + 26;
  const strip = card.watermark !== false;
  const height = Math.ceil(watermarkY + (strip ? brandWatermarkHeight : 0));
  if (strip) {
    c.out.push(`<rect x="0" y="${num(watermarkY)}" width="${W}" height="${num(height - watermarkY)}" ${fill(t.bg)}/>`);
    c.out.push(BrandWatermarkSvg(W, watermarkY, "onLight"));
  }
  const svg = [
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${W}" height="${height}" viewBox="0 0 ${W} ${height}" font-family="${SVG_CARD_FONT}">`,
    `<rect x="0" y="0" width="${W}" height="${height}" ${fill(t.bg)}/>`,
    ...c.out,
    "</svg>",
  ].join("\n");
  return { svg, width: W, height, watermarkY };
}

/** The card as a PNG at twice its size (links removed), saved through the save routine; never throws. */
export async function svgCardToPng(result: SvgCardResult, fileName: string): Promise<SaveResult> {
  let bytes: Uint8Array;
  try {
    bytes = await blobToBytes(await rasterizeSvg(stripSvgLinks(result.svg), result.width, result.height, 2, "image/png"));
  } catch (e) {
    return { ok: false, error: e instanceof Error ? e.message : String(e) };
  }
  return saveExportBytes(fileName, bytes, "PNG 图片", "png");
}
