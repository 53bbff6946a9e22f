// What every card carries besides its text: footer with author, source and signature, QR code, diagonal
// watermark and page mark.
import { CARD_FONT_STACKS, cardFontPair, type CardTheme } from "./cardTables";
import { scaled, type CardGeometry, type QrPlace } from "./cardCanvas";
import { ellipsize } from "./cardBreak";
import { firstChars } from "./cardText";
import { drawMixedText, mixedTextWidth } from "./mixedText";
import { encodeQrCode } from "./qrCode";

/** Draws a text with `drawMixedText`, its x being the left end, the middle or the right end. */
export function drawAligned(ctx: CanvasRenderingContext2D, text: string, x: number, y: number, align: "left" | "center" | "right" = "left"): number {
  const w = align === "left" ? 0 : mixedTextWidth(ctx, text);
  const saved = ctx.textAlign;
  ctx.textAlign = "left";
  const end = drawMixedText(ctx, text, align === "center" ? x - w / 2 : x - w, y);
  ctx.textAlign = saved;
  return end;
}

export interface FooterText {
  author?: string;
  brand?: string;
  source?: string;
  align?: "left" | "center";
  /** the QR code's left edge when one is drawn */
  qrLeft?: number;
  metaFamily?: string;
}

export function drawCardFooter(ctx: CanvasRenderingContext2D, g: CardGeometry, theme: CardTheme, f: FooterText): void {
  const meta = f.metaFamily ?? CARD_FONT_STACKS.sans;
  const author = firstChars((f.author ?? "").trim(), 24);
  const brand = (f.brand ?? "").trim();
  const source = (f.source ?? "").trim();
  ctx.save();
  ctx.textBaseline = "alphabetic";
  if (f.align === "center") {
    const line = [author, source.replace(/^—+/, "")].filter(Boolean).join(" · ");
    if (line) {
      ctx.fillStyle = theme.dim;
      ctx.font = `400 ${source ? 26 : 30}px ${meta}`;
      drawAligned(ctx, line, g.w / 2, g.footerY, "center");
    }
    ctx.fillStyle = theme.accent;
    ctx.font = `600 26px ${meta}`;
    drawAligned(ctx, brand || "Quillmar", g.w / 2, g.footerY + 46, "center");
    ctx.restore();
    return;
  }
  const shown = brand ? (brand === author ? "" : brand) : "Quillmar";
  const edge = f.qrLeft !== undefined ? f.qrLeft - 24 : g.right;
  const reserved = shown ? mixedTextWidth(ctx, shown, `600 28px ${meta}`) + 48 : 0;
  const room = Math.max(140, edge - g.left - reserved);
  const leftText = source || author;
  if (leftText) {
    ctx.fillStyle = theme.dim;
    ctx.globalAlpha = source ? 0.78 : 1;
    ctx.font = `400 ${source ? 28 : 32}px ${meta}`;
    drawAligned(ctx, ellipsize(ctx, leftText, room), g.left, g.footerY);
    ctx.globalAlpha = 1;
  }
  if (shown) {
    ctx.fillStyle = theme.accent;
    ctx.font = `700 31px ${meta}`;
    drawAligned(ctx, shown, edge, g.footerY, "right");
  }
  ctx.restore();
}

/** Smallest module, in pixels, a phone camera reliably reads off a shared image. */
export const MIN_QR_MODULE = 2;

/**
 * Where the code is drawn: whole pixels a module, the symbol centred in its square with a quiet zone of 4
 * modules. A square too small for modules of `MIN_QR_MODULE` pixels grows from its bottom-right corner.
 */
export function qrPlacement(text: string, box: QrPlace): { box: QrPlace; module: number; offset: number; modules: boolean[][] } {
  const code = encodeQrCode(text);
  const span = code.size + 8;
  let size = box.size;
  if (Math.floor(size / span) < MIN_QR_MODULE) size = MIN_QR_MODULE * span;
  const placed = { x: box.x + box.size - size, y: box.y + box.size - size, size };
  const module = Math.floor(size / span);
  return { box: placed, module, offset: Math.floor((size - module * span) / 2), modules: code.modules };
}

/** Draws the QR code of a text on a white square; returns the square it took. */
export function drawQrCode(ctx: CanvasRenderingContext2D, text: string, box: QrPlace): QrPlace {
  const p = qrPlacement(text, box);
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.fillStyle = "#FFFFFF";
  ctx.fillRect(p.box.x, p.box.y, p.box.size, p.box.size);
  ctx.fillStyle = "#000000";
  const x0 = p.box.x + p.offset + 4 * p.module;
  const y0 = p.box.y + p.offset + 4 * p.module;
  p.modules.forEach((row, r) => row.forEach((dark, c) => dark && ctx.fillRect(x0 + c * p.module, y0 + r * p.module, p.module, p.module)));
  ctx.restore();
  return p.box;
}

export function drawDiagonalWatermark(ctx: CanvasRenderingContext2D, theme: CardTheme, text: string, cx: number, cy: number, size: number, alpha = 0.07): void {
  const t = (text ?? "").trim();
  if (!t) return;
  ctx.save();
  ctx.translate(cx, cy);
  ctx.rotate((-20 * Math.PI) / 180);
  ctx.globalAlpha = alpha;
  ctx.fillStyle = theme.fg;
  ctx.font = `700 ${size}px ${CARD_FONT_STACKS.serif}`;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(t, 0, 0);
  ctx.restore();
}

export function drawPageMark(ctx: CanvasRenderingContext2D, g: CardGeometry, theme: CardTheme, text: string, fontKey?: string): void {
  const t = (text ?? "").trim();
  if (!t) return;
  ctx.save();
  ctx.globalAlpha = 0.55;
  ctx.fillStyle = theme.dim;
  ctx.font = `600 ${scaled(g, 24)}px ${cardFontPair(fontKey).meta}`;
  drawAligned(ctx, t, g.right, g.top - Math.round(g.h * 0.018), "right");
  ctx.restore();
}
