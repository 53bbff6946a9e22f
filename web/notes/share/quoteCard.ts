// The quote card: one highlighted sentence on a themed card in one of four layouts (classic, minimal,
// magazine, cover), with page mark, watermark and QR code.
import { cardFontPair, lineHeightOf, themeOf, type CardRenderOptions, type CardTheme } from "./cardTables";
import { canvasToPng, cardGeometry, createCardCanvas, paintCardBackground, qrBox, scaled, type CardGeometry } from "./cardCanvas";
import { breakCardLinesGreedy, breakCardLinesOptimal, ellipsize, wrapByChars } from "./cardBreak";
import { fitQuoteText, fitSentenceLines, fitTextBox, type FittedText } from "./cardFit";
import { clipAtSentence, firstChars, normalizeQuoteCard, safeFileText, shortBookTitle, sourceLine, splitSentences } from "./cardText";
import { drawAligned, drawCardFooter, drawDiagonalWatermark, drawPageMark, drawQrCode, qrPlacement } from "./cardFurniture";
import { charAdvances, drawMixedText, mixedTextWidth } from "./mixedText";

export interface QuoteCardInput {
  quote: string;
  book?: string;
  author?: string;
  chapter?: string;
  note?: string;
  /** a plain-language gloss of the quote */
  plain?: string;
  coverHeadlineFirst?: boolean;
  coverLines?: string[];
  coverScale?: number;
  coverSubline?: string;
}

interface Drawing {
  ctx: CanvasRenderingContext2D;
  g: CardGeometry;
  theme: CardTheme;
  fonts: { quote: string; meta: string };
  card: QuoteCardInput;
  brand: string;
  /** the QR square's left edge when a code is drawn */
  qrLeft?: number;
}

const chars = (s: string) => Array.from(s ?? "");

function frame(d: Drawing, inset: number, width: number): void {
  const { ctx, g, theme } = d;
  ctx.save();
  ctx.strokeStyle = theme.rule;
  ctx.lineWidth = width;
  ctx.strokeRect(inset, inset, g.w - 2 * inset, g.h - 2 * inset);
  ctx.restore();
}

function hline(d: Drawing, colour: string, x1: number, x2: number, y: number, thickness: number): void {
  d.ctx.fillStyle = colour;
  d.ctx.fillRect(x1, Math.round(y - thickness / 2), x2 - x1, thickness);
}

function text(d: Drawing, s: string, x: number, y: number, font: string, colour: string, align: "left" | "center" | "right" = "left", alpha = 1): void {
  const { ctx } = d;
  ctx.save();
  ctx.font = font;
  ctx.fillStyle = colour;
  ctx.globalAlpha = alpha;
  drawAligned(ctx, s, x, y, align);
  ctx.restore();
}

/** Lines drawn top-down: each baseline one font size below the line's top. */
function lines(d: Drawing, ls: string[], x: number, top: number, size: number, step: number, font: string, colour: string, alpha = 1): number {
  ls.forEach((l, i) => text(d, l, x, top + i * step + size, font, colour, "left", alpha));
  return top + ls.length * step;
}

const footer = (d: Drawing, align: "left" | "center" = "left") =>
  drawCardFooter(d.ctx, d.g, d.theme, { author: d.card.author, brand: d.brand, source: sourceLine(d.card.book ?? "", d.card.chapter ?? ""), align, qrLeft: d.qrLeft, metaFamily: d.fonts.meta });

const QUOTE_SIZES = [106, 102, 98, 94, 90, 86, 82, 78, 74, 70, 66, 60, 54, 48, 42, 36, 32];
const SENTENCE_INSIDE = /[。！？…](?=.)/;

function drawClassic(d: Drawing): void {
  const { ctx, g, theme, fonts, card } = d;
  const s = (n: number) => scaled(g, n);
  paintCardBackground(ctx, g.w, g.h, theme);
  frame(d, g.pad, 2);
  const bookFont = `400 ${s(34)}px ${fonts.meta}`;
  ctx.font = bookFont;
  text(d, ellipsize(ctx, `《${shortBookTitle(card.book ?? "")}》`, g.width), g.pad + 46, g.pad + 96, bookFont, theme.dim);
  text(d, "“", g.pad + 20, g.pad + 288, `700 ${s(200)}px ${fonts.quote}`, theme.accent, "left", 0.16);

  const y0 = g.top - Math.round(g.h * 0.048);
  const yEnd = g.ruleY - Math.round(g.h * 0.03);
  const B = Math.max(Math.round(g.h * 0.34), yEnd - y0);

  const noteSize = s(40);
  const noteStep = Math.round(noteSize * 1.58);
  const noteFont = `400 ${noteSize}px ${fonts.meta}`;
  let note: string[] = [];
  if ((card.note ?? "").trim()) {
    ctx.font = noteFont;
    note = breakCardLinesGreedy(ctx, card.note!.trim(), g.width);
    if (note.length > 3) note = [];
  }

  const indent = Math.round(g.w * 0.03);
  let gloss: string[] = [];
  let glossStep = 0;
  let glossFont = "";
  let sentenceGloss = false;
  const plain = (card.plain ?? "").trim();
  if (plain) {
    const pieces = splitSentences(plain, true);
    const lens = pieces.map((p) => chars(p).length);
    if (pieces.length >= 2 && pieces.length <= 3 && Math.max(...lens) <= 22 && Math.min(...lens) >= 0.6 * Math.max(...lens))
      for (const size of [46, 42, 38].map(s)) {
        const font = `400 ${size}px ${fonts.quote}`;
        if (pieces.every((p) => mixedTextWidth(ctx, p, font) <= g.width - indent)) {
          [gloss, glossStep, glossFont, sentenceGloss] = [pieces, Math.round(1.5 * size), font, true];
          break;
        }
      }
    if (!sentenceGloss) {
      const size = s(38);
      glossFont = `400 ${size}px ${fonts.quote}`;
      ctx.font = glossFont;
      gloss = breakCardLinesGreedy(ctx, plain, g.width - indent).slice(0, 4);
      glossStep = Math.round(1.76 * size);
    }
  }
  const noteGap = Math.round(g.h * 0.03);
  const glossGap = Math.round(g.h * 0.042);
  const D = note.length * noteStep + gloss.length * glossStep + (note.length ? noteGap : 0) + (gloss.length ? glossGap : 0);

  const sizes = QUOTE_SIZES.map(s);
  const maxH = Math.max(Math.round(g.h * 0.24), B - D);
  const fitted = fitQuoteText(ctx, card.quote, g.width, maxH, sizes, fonts.quote);
  const bySentence = fitSentenceLines(ctx, card.quote, g.width, maxH, sizes, fonts.quote);
  const quote: FittedText =
    bySentence && bySentence.size >= s(44) && (fitted.lines.some((l) => SENTENCE_INSIDE.test(l)) || bySentence.size >= 0.75 * fitted.size) ? bySentence : fitted;

  const block = quote.lines.length * quote.lineHeight + D;
  let y = y0 + Math.max(0, Math.round((B - block) / 2));
  y = lines(d, quote.lines, g.left, y, quote.size, quote.lineHeight, `600 ${quote.size}px ${fonts.quote}`, theme.fg);
  if (note.length) y = lines(d, note, g.left, y + noteGap, noteSize, noteStep, noteFont, theme.dim);
  if (gloss.length) {
    y += glossGap;
    ctx.save();
    ctx.globalAlpha = sentenceGloss ? 0.72 : 0.5;
    ctx.fillStyle = theme.accent;
    ctx.fillRect(g.left, y, Math.max(3, Math.round(g.w * 0.0032)), Math.max(8, gloss.length * glossStep - 12));
    ctx.restore();
    const size = Number(/(\d+)px/.exec(glossFont)![1]);
    y = lines(d, gloss, g.left + indent, y, size, glossStep, glossFont, theme.fg, sentenceGloss ? 0.82 : 0.58);
  }
  if (yEnd - y > Math.round(g.h * 0.1)) text(d, "”", g.right, yEnd, `700 ${s(190)}px ${fonts.quote}`, theme.accent, "right", 0.13);
  hline(d, theme.rule, g.left, g.right, g.ruleY, 2);
  footer(d);
}

function drawMinimal(d: Drawing): void {
  const { ctx, g, theme, fonts, card } = d;
  const s = (n: number) => scaled(g, n);
  paintCardBackground(ctx, g.w, g.h, theme);
  text(d, shortBookTitle(card.book ?? "", 14), g.left, g.top - Math.round(g.h * 0.075), `400 ${s(28)}px ${fonts.meta}`, theme.dim);
  const fit = fitTextBox(ctx, card.quote, g.width, g.bodyH, [72, 64, 58, 52, 46, 40, 34, 30].map(s), fonts.quote, breakCardLinesGreedy);
  const area = Math.max(g.bodyH, g.ruleY - g.top - 40);
  const top = g.top + Math.max(0, Math.round((area - fit.lines.length * fit.lineHeight) / 2));
  lines(d, fit.lines, g.left, top, fit.size, fit.lineHeight, `600 ${fit.size}px ${fonts.quote}`, theme.fg);
  hline(d, theme.accent, g.w / 2 - 30, g.w / 2 + 30, g.ruleY, 3);
  footer(d, "center");
}

function drawMagazine(d: Drawing): void {
  const { ctx, g, theme, fonts, card } = d;
  const s = (n: number) => scaled(g, n);
  paintCardBackground(ctx, g.w, g.h, theme);
  const band = Math.round(g.h * 0.088);
  ctx.fillStyle = theme.accent;
  ctx.fillRect(0, 0, g.w, band);
  const bandFont = `700 ${s(34)}px ${fonts.meta}`;
  ctx.font = bandFont;
  text(d, ellipsize(ctx, shortBookTitle(card.book ?? "", 14), g.width - 10), g.left, Math.round(band * 0.66), bandFont, theme.bg);
  const quoteTop = Math.round(g.h * 0.24);
  const vertical = chars(shortBookTitle(card.book ?? "", 10));
  const vSize = s(26);
  vertical.forEach((c, i) => text(d, c, g.right - s(20), quoteTop + vSize + i * s(34), `600 ${vSize}px ${fonts.quote}`, theme.dim, "center", 0.75));
  const fit = fitTextBox(ctx, card.quote, g.width - s(60), g.bodyH, [68, 60, 54, 48, 42, 36, 32].map(s), fonts.quote, breakCardLinesGreedy);
  const end = lines(d, fit.lines, g.left, quoteTop, fit.size, fit.lineHeight, `600 ${fit.size}px ${fonts.quote}`, theme.fg);
  if ((card.note ?? "").trim()) {
    const noteFont = `400 ${s(28)}px ${fonts.meta}`;
    ctx.font = noteFont;
    const note = breakCardLinesGreedy(ctx, card.note!.trim(), g.width - s(60)).slice(0, 2);
    lines(d, note, g.left, end + 44, s(28), 42, noteFont, theme.dim);
  }
  hline(d, theme.rule, g.left, g.right, g.ruleY, 1);
  footer(d);
}

const COVER_FIRST_SIZES = [128, 116, 104, 92, 80, 68, 58, 48];
const COVER_TITLE_SIZES = [110, 96, 84, 72, 62, 54, 46];

function coverHeadline(d: Drawing, headlineFirst: boolean): FittedText {
  const { ctx, g, fonts, card } = d;
  const s = (n: number) => scaled(g, n);
  const factor = card.coverScale && card.coverScale > 0 ? card.coverScale : 1;
  if (!headlineFirst) {
    const title = shortBookTitle(card.book ?? "", 18);
    return fitTextBox(ctx, title, g.width, Math.round(g.h * 0.34), COVER_TITLE_SIZES.map(s), fonts.quote, wrapByChars, 600);
  }
  const sizes = COVER_FIRST_SIZES.map((n) => Math.max(24, Math.round(s(n) * factor)));
  const given = (card.coverLines ?? []).map((l) => l.trim()).filter(Boolean);
  if (given.length) {
    const size =
      sizes.find((size) => given.every((l) => mixedTextWidth(ctx, l, `900 ${size}px ${fonts.quote}`) <= 0.995 * g.width)) ?? sizes[sizes.length - 1];
    return { lines: given, size, lineHeight: lineHeightOf(size) };
  }
  if (chars(card.quote).length <= 14)
    for (const size of COVER_FIRST_SIZES.map(s)) {
      ctx.font = `900 ${size}px ${fonts.quote}`;
      const one = breakCardLinesOptimal(ctx, card.quote, g.width);
      if (one.length === 1) return { lines: one, size, lineHeight: lineHeightOf(size) };
    }
  return fitTextBox(ctx, card.quote, g.width, Math.round(g.h * 0.42), sizes, fonts.quote, breakCardLinesOptimal, 900);
}

function drawCover(d: Drawing): void {
  const { ctx, g, theme, fonts, card } = d;
  const s = (n: number) => scaled(g, n);
  paintCardBackground(ctx, g.w, g.h, theme);
  const cornerY = g.top - Math.round(g.h * 0.06);
  ctx.fillStyle = theme.accent;
  ctx.fillRect(g.left - 3, cornerY - s(60), 6, s(60) + 3);
  ctx.fillRect(g.left - 3, cornerY - 3, s(60) + 3, 6);
  text(d, "读书笔记 · 划线精选", g.left, g.top - Math.round(g.h * 0.018), `600 ${s(26)}px ${fonts.meta}`, theme.dim);

  const headlineFirst = !!card.coverHeadlineFirst;
  const head = coverHeadline(d, headlineFirst);
  const headTop = g.top + Math.round(g.h * 0.06);
  const weight = headlineFirst ? 900 : 700;
  head.lines.forEach((l, i) => text(d, l, g.left, headTop + head.size + i * head.lineHeight, `${weight} ${head.size}px ${fonts.quote}`, theme.fg));
  const headEnd = headTop + head.size + (head.lines.length - 1) * head.lineHeight;

  if (headlineFirst) {
    const sublineY = g.ruleY - Math.round(g.h * 0.15);
    const sub = (card.coverSubline ?? "").trim();
    if (sub && headEnd < sublineY - Math.round(g.h * 0.02)) {
      const size = s(34);
      const font = `400 ${size}px ${fonts.meta}`;
      ctx.font = font;
      breakCardLinesGreedy(ctx, sub, g.width)
        .slice(0, 2)
        .forEach((l, i) => text(d, l, g.left, sublineY + i * Math.round(size * 1.45), font, theme.dim));
    }
    text(d, `《${shortBookTitle(card.book ?? "")}》`, g.left, g.ruleY - Math.round(g.h * 0.045), `400 ${s(32)}px ${fonts.meta}`, theme.dim);
  } else if (card.quote.trim()) {
    const size = s(50);
    const font = `400 ${size}px ${fonts.quote}`;
    ctx.font = font;
    const fitCount = Math.max(6, Math.floor(g.width / charAdvances(ctx, "国")[0]));
    const quote = breakCardLinesGreedy(ctx, clipAtSentence(card.quote, fitCount * 2 - 1), g.width).slice(0, 2);
    const top = headEnd + Math.round(g.h * 0.045);
    const end = lines(d, quote, g.left, top, size, Math.round(size * 1.32), font, theme.dim);
    if (g.ruleY - end > Math.round(g.h * 0.2)) text(d, "”", g.right, g.ruleY - Math.round(g.h * 0.06), `700 ${s(190)}px ${fonts.quote}`, theme.accent, "right", 0.12);
  }
  hline(d, theme.accent, g.left, g.left + s(120), g.ruleY, 4);
  const author = firstChars((card.author ?? "").trim(), 24);
  if (author && author !== d.brand) text(d, author, g.left, g.footerY, `400 ${s(30)}px ${fonts.meta}`, theme.dim);
  text(d, d.brand || "Quillmar", d.qrLeft !== undefined ? d.qrLeft - 24 : g.right, g.footerY, `600 ${s(26)}px ${fonts.meta}`, theme.accent, "right");
}

const LAYOUTS: Record<string, (d: Drawing) => void> = { classic: drawClassic, minimal: drawMinimal, magazine: drawMagazine, cover: drawCover };

/** Draws a quote card and returns its PNG. */
export async function renderQuoteCard(input: QuoteCardInput, options: CardRenderOptions = {}): Promise<Blob> {
  const card = normalizeQuoteCard({ ...input, quote: input.quote ?? "" });
  const g = cardGeometry(options.ratio);
  const layout = options.layout && options.layout in LAYOUTS ? options.layout : "classic";
  const qr = (options.qr ?? "").trim();
  const withQr = !!qr && layout !== "minimal";
  const qrAt = withQr ? qrPlacement(qr, qrBox(g)).box : undefined;
  const { canvas, ctx } = createCardCanvas(options.ratio);
  const theme = themeOf(options.theme);
  const d: Drawing = { ctx, g, theme, fonts: cardFontPair(options.font), card, brand: (options.brand ?? "").trim(), qrLeft: qrAt?.x };
  ctx.textBaseline = "alphabetic";
  LAYOUTS[layout](d);
  drawPageMark(ctx, g, theme, options.pageMark ?? "", options.font);
  if ((options.watermark ?? "").trim()) drawDiagonalWatermark(ctx, theme, options.watermark!, g.w / 2, g.h / 2, Math.round(g.w * 0.085), 0.07);
  if (withQr) drawQrCode(ctx, qr, qrBox(g));
  return canvasToPng(canvas);
}

/** "quillmar-card-{book}-{quote}.png" with unsafe characters replaced, the middle cut to 40 characters. */
export function quoteCardFileName(book: string, quote: string): string {
  return `quillmar-card-${firstChars(safeFileText(`${book ?? ""}-${quote ?? ""}`), 40)}.png`;
}
