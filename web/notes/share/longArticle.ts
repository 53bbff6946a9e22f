// The long article: a post's blocks laid out on one tall PNG, 1242 or 1080 pixels wide and at most 16,000
// high, with a title, the user's images in the image slots, a watermark, a signature and an optional QR code.
import { CARD_FONT_STACKS, CARD_MESSAGES, themeOf, type CardTheme } from "./cardTables";
import { canvasToPng, createCanvasOf } from "./cardCanvas";
import { wrapByChars } from "./cardBreak";
import { drawAligned, drawDiagonalWatermark, drawQrCode } from "./cardFurniture";
import type { DraftBlock } from "./draftBlocks";

export interface ArticleImage {
  url: string;
  caption: string;
  fit: "cover" | "contain";
  ratio: "auto" | "16:9" | "4:3" | "1:1" | "3:4";
}

export type LongArticleLayout = "classic" | "minimal" | "magazine";

export interface LongArticleOptions {
  theme?: string;
  layout?: LongArticleLayout;
  width?: number;
  title?: string;
  brand?: string;
  qr?: string;
  watermark?: string;
  images?: ArticleImage[];
}

export interface LongArticleResult {
  blob: Blob;
  width: number;
  height: number;
  truncated: boolean;
  rendered: number;
  imageSlots: number;
  imagesUsed: number;
}

export const LONG_ARTICLE_LAYOUTS = {
  classic: { quoteBg: true, quoteBar: 7, openMark: true, quoteNumber: false, headingFill: false, headingBar: 8 },
  minimal: { quoteBg: false, quoteBar: 2, openMark: false, quoteNumber: false, headingFill: false, headingBar: 0 },
  magazine: { quoteBg: false, quoteBar: 0, openMark: false, quoteNumber: true, headingFill: true, headingBar: 0 },
} as const;

const MAX_HEIGHT = 16000;

/** Every length of the 1242-pixel design, scaled to the width. */
export function longArticleMetrics(width: number, layout: LongArticleLayout = "classic") {
  const s = (v: number) => Math.round((v * width) / 1242);
  const style = LONG_ARTICLE_LAYOUTS[layout];
  const PAD = s(54);
  const CONTENT_X = PAD + s(60);
  return {
    s,
    PAD,
    CONTENT_X,
    CONTENT_W: width - 2 * CONTENT_X,
    title: { size: s(62), line: s(92) },
    sub: { size: s(32), line: s(52) },
    heading: { size: s(40), line: s(60), top: s(62) },
    quote: { size: s(46), line: s(74), top: s(42), bottom: s(26) },
    note: { size: s(38), line: s(62), top: s(32), bottom: s(26) },
    ruleMargin: s(44),
    footerQr: s(320),
    footer: s(130),
    qr: s(200),
    watermark: s(128),
    quoteIndent: s(style.quoteNumber ? 78 : style.openMark ? 22 : 24),
  };
}

const RATIOS: Record<string, number> = { "16:9": 16 / 9, "4:3": 4 / 3, "1:1": 1, "3:4": 3 / 4 };

function imageBoxHeight(contentW: number, ratio: string, img: { w: number; h: number } | null): number {
  const r = RATIOS[ratio];
  if (r) return Math.max(120, Math.round(contentW / r));
  if (img) return Math.min(Math.round((contentW * img.h) / img.w), Math.round(contentW * 1.5));
  return Math.round(contentW * 0.62);
}

function loadImage(url: string): Promise<HTMLImageElement | null> {
  if (!url) return Promise.resolve(null);
  return new Promise((ok) => {
    const img = new Image();
    img.onload = () => ok(img);
    img.onerror = () => ok(null);
    img.src = url;
  });
}

const cut = (text: string, n: number) => ([...text].length > n ? [...text].slice(0, n).join("") : text);

interface Measured {
  block: DraftBlock;
  lines: string[];
  height: number;
  image?: { el: HTMLImageElement; w: number; h: number } | null;
  frame?: number;
  caption?: string;
  fit?: "cover" | "contain";
}

export async function renderLongArticle(blocks: DraftBlock[], options: LongArticleOptions = {}): Promise<LongArticleResult> {
  const theme = themeOf(options.theme);
  const layout: LongArticleLayout = options.layout && options.layout in LONG_ARTICLE_LAYOUTS ? options.layout : "classic";
  const style = LONG_ARTICLE_LAYOUTS[layout];
  const width = options.width === 1080 ? 1080 : 1242;
  const M = longArticleMetrics(width, layout);
  const serif = CARD_FONT_STACKS.serif;
  const sans = CARD_FONT_STACKS.sans;
  const measure = createCanvasOf(1, 1).ctx;

  const title = options.title?.trim() || blocks.find((b) => b.type === "heading")?.text || "";
  let list = blocks;
  if (title && (list[0]?.type === "note" || list[0]?.type === "heading") && list[0].text.trim() === title) list = list.slice(1);

  const images = options.images ?? [];
  let slot = 0;
  let imagesUsed = 0;
  const measured: Measured[] = [];
  for (const block of list) {
    if (block.type === "rule") measured.push({ block, lines: [], height: 2 * M.ruleMargin + 2 });
    else if (block.type === "image") {
      const given = images[slot++];
      const el = given ? await loadImage(given.url) : null;
      if (el) imagesUsed++;
      const image = el ? { el, w: el.naturalWidth || 800, h: el.naturalHeight || 600 } : null;
      const frame = imageBoxHeight(M.CONTENT_W, given?.ratio ?? "auto", image);
      const caption = given?.caption?.trim() ?? "";
      measured.push({ block, lines: [], image, frame, caption, fit: given?.fit === "contain" ? "contain" : "cover", height: M.quote.top + frame + (caption ? M.sub.line + 8 : 0) + M.quote.bottom });
    } else if (block.type === "heading") {
      measure.font = `700 ${M.heading.size}px ${sans}`;
      const lines = wrapByChars(measure, block.text, M.CONTENT_W - 24);
      measured.push({ block, lines, height: M.heading.top + lines.length * M.heading.line + 12 });
    } else if (block.type === "quote") {
      measure.font = `600 ${M.quote.size}px ${serif}`;
      const lines = wrapByChars(measure, block.text, M.CONTENT_W - M.quoteIndent);
      measured.push({ block, lines, height: M.quote.top + lines.length * M.quote.line + M.quote.bottom + (block.source ? M.sub.line + 6 : 0) });
    } else {
      measure.font = `400 ${M.note.size}px ${sans}`;
      const lines = wrapByChars(measure, block.text, M.CONTENT_W);
      measured.push({ block, lines, height: M.note.top + lines.length * M.note.line + M.note.bottom });
    }
  }
  const imageSlots = measured.filter((m) => m.block.type === "image").length;

  // the blocks start where the title's lines and its accent stroke end
  measure.font = `700 ${M.title.size}px ${serif}`;
  const titleLines = title ? wrapByChars(measure, title, M.CONTENT_W) : [];
  const header = title ? M.PAD + 20 + titleLines.length * M.title.line + 64 : M.PAD + 90;
  const qr = options.qr?.trim() ?? "";
  const footer = qr ? M.footerQr : M.footer;
  const total = () => header + M.PAD + footer + measured.reduce((n, m) => n + m.height, 0);
  let truncated = false;
  while (measured.length > 1 && total() > MAX_HEIGHT) {
    measured.pop();
    truncated = true;
  }
  const height = Math.min(MAX_HEIGHT, Math.max(900, total()));

  const { canvas, ctx } = createCanvasOf(width, height);
  ctx.fillStyle = theme.bg;
  ctx.fillRect(0, 0, width, height);
  ctx.strokeStyle = theme.rule;
  ctx.lineWidth = 2;
  ctx.strokeRect(M.PAD, M.PAD, width - 2 * M.PAD, height - 2 * M.PAD);
  ctx.textAlign = "left";
  ctx.textBaseline = "alphabetic";

  let pen = M.PAD + M.title.line + 20;
  if (title) {
    ctx.fillStyle = theme.fg;
    ctx.font = `700 ${M.title.size}px ${serif}`;
    titleLines.forEach((l, i) => ctx.fillText(l, M.CONTENT_X, pen + i * M.title.line));
    pen += (titleLines.length - 1) * M.title.line + 18;
    ctx.fillStyle = theme.accent;
    ctx.fillRect(M.CONTENT_X, pen, 120, 4);
  }
  pen = header;

  let quoteNo = 0;
  for (const m of measured) pen = drawBlock(ctx, m, pen, M, theme, style, width, m.block.type === "quote" ? ++quoteNo : 0);

  const wm = options.watermark?.trim() ?? "";
  if (wm) for (let y = M.s(620); y <= height - 240; y += M.s(1000)) drawDiagonalWatermark(ctx, theme, wm, width / 2, y, M.watermark, 0.05);

  const signature = options.brand?.trim() || "Quillmar";
  const foot = M.s(26);
  if (qr) {
    const x = width - M.CONTENT_X - M.qr;
    drawQrCode(ctx, qr, { x, y: height - M.PAD - M.qr - 14, size: M.qr });
    ctx.font = `400 ${foot}px ${sans}`;
    ctx.fillStyle = theme.dim;
    drawAligned(ctx, signature, x - 24, height - M.PAD - M.s(60), "right");
  } else {
    ctx.font = `600 ${foot}px ${sans}`;
    ctx.fillStyle = theme.accent;
    drawAligned(ctx, signature, width - M.CONTENT_X, height - M.PAD - M.s(46), "right");
  }
  return { blob: await canvasToPng(canvas), width, height, truncated, rendered: measured.length, imageSlots, imagesUsed };
}

type Metrics = ReturnType<typeof longArticleMetrics>;
type Style = (typeof LONG_ARTICLE_LAYOUTS)[LongArticleLayout];

/** Draws one block from the pen; returns the pen after it, where its measured height ends (so the total
 *  measured before drawing is the height the blocks take). */
function drawBlock(ctx: CanvasRenderingContext2D, m: Measured, pen: number, M: Metrics, theme: CardTheme, style: Style, width: number, quoteNo: number): number {
  const { CONTENT_X: X, CONTENT_W: W } = M;
  const serif = CARD_FONT_STACKS.serif;
  const sans = CARD_FONT_STACKS.sans;
  const { block } = m;
  if (block.type === "rule") {
    ctx.fillStyle = theme.rule;
    ctx.fillRect(X, pen + M.ruleMargin, W, 1);
    return pen + m.height;
  }
  if (block.type === "heading") {
    const size = M.heading.size;
    const base = pen + M.heading.top;
    const boxTop = base - 0.82 * size;
    const boxH = 0.95 * size + 6;
    ctx.font = `700 ${size}px ${sans}`;
    if (style.headingFill) {
      ctx.fillStyle = theme.accent;
      ctx.fillRect(X - 10, boxTop - 6, W + 20, boxH + 12 + (m.lines.length - 1) * M.heading.line);
      ctx.fillStyle = theme.bg;
      m.lines.forEach((l, i) => ctx.fillText(l, X + 12, base + i * M.heading.line));
    } else {
      if (style.headingBar) {
        ctx.fillStyle = theme.accent;
        ctx.fillRect(X, boxTop, style.headingBar, boxH + (m.lines.length - 1) * M.heading.line);
      }
      ctx.fillStyle = theme.fg;
      m.lines.forEach((l, i) => ctx.fillText(l, X + 24, base + i * M.heading.line));
    }
    return pen + m.height;
  }
  if (block.type === "quote") {
    const first = pen + M.quote.top;
    const bottom = first + m.lines.length * M.quote.line + (block.source ? M.sub.line + 8 : 0) + M.quote.bottom - 18;
    if (style.quoteBg) {
      ctx.save();
      ctx.globalAlpha = 0.055;
      ctx.fillStyle = theme.fg;
      ctx.fillRect(X - 16, pen + 10, W + 32, bottom - pen - 10);
      ctx.restore();
    }
    if (style.quoteBar) {
      ctx.fillStyle = theme.accent;
      ctx.fillRect(X - 16, pen + 10, style.quoteBar, bottom - pen - 10);
    }
    if (style.openMark) {
      ctx.save();
      ctx.globalAlpha = 0.18;
      ctx.fillStyle = theme.accent;
      ctx.font = `700 ${M.quote.size * 2}px ${serif}`;
      ctx.fillText("“", X + 2, first + 6);
      ctx.restore();
    }
    if (style.quoteNumber) {
      ctx.fillStyle = theme.accent;
      ctx.font = `700 ${Math.round(M.quote.size * 0.72)}px ${sans}`;
      ctx.fillText(String(quoteNo).padStart(2, "0"), X, first);
    }
    ctx.fillStyle = theme.fg;
    ctx.font = `600 ${M.quote.size}px ${serif}`;
    m.lines.forEach((l, i) => ctx.fillText(l, X + M.quoteIndent, first + i * M.quote.line));
    if (block.source) {
      ctx.fillStyle = theme.dim;
      ctx.font = `400 ${M.sub.size}px ${sans}`;
      ctx.fillText(cut(`—— ${block.source}`, 40), X + M.quoteIndent, first + m.lines.length * M.quote.line + 2);
    }
    return pen + m.height;
  }
  if (block.type === "image") {
    const top = pen + M.quote.top;
    const frame = m.frame ?? 0;
    if (m.image) {
      ctx.save();
      ctx.beginPath();
      const radius = Math.round((18 * width) / 1242);
      if (typeof ctx.roundRect === "function") ctx.roundRect(X, top, W, frame, radius);
      else ctx.rect(X, top, W, frame);
      ctx.clip();
      const { el, w, h } = m.image;
      const scale = m.fit === "contain" ? Math.min(W / w, frame / h) : Math.max(W / w, frame / h);
      if (m.fit === "contain") {
        ctx.globalAlpha = 0.045;
        ctx.fillStyle = theme.fg;
        ctx.fillRect(X, top, W, frame);
        ctx.globalAlpha = 1;
      }
      ctx.drawImage(el, X + (W - w * scale) / 2, top + (frame - h * scale) / 2, w * scale, h * scale);
      ctx.restore();
    } else {
      ctx.save();
      ctx.globalAlpha = 0.06;
      ctx.fillStyle = theme.fg;
      ctx.fillRect(X, top, W, frame);
      ctx.restore();
      ctx.strokeStyle = theme.rule;
      ctx.lineWidth = 2;
      ctx.strokeRect(X, top, W, frame);
      ctx.fillStyle = theme.dim;
      ctx.font = `400 ${M.sub.size}px ${sans}`;
      drawAligned(ctx, "（此处缺图）", X + W / 2, top + frame / 2 + M.sub.size / 3, "center");
    }
    if (m.caption) {
      ctx.fillStyle = theme.dim;
      ctx.font = `400 ${M.sub.size}px ${sans}`;
      ctx.fillText(cut(m.caption, 46), X, top + frame + 8 + M.sub.size);
    }
    return pen + m.height;
  }
  ctx.fillStyle = theme.fg;
  ctx.font = `400 ${M.note.size}px ${sans}`;
  m.lines.forEach((l, i) => ctx.fillText(l, X, pen + M.note.top + M.note.size + i * M.note.line));
  return pen + m.height;
}
