// The knowledge cards of a book analysis: a concept explained in a sentence, a method as numbered steps,
// and a pain point with its turning point. Each is a full card in the share-card style.
import { CARD_FONT_STACKS, cardFontPair, themeOf, type CardRenderOptions, type CardTheme } from "./cardTables";
import { canvasToPng, cardGeometry, createCardCanvas, paintCardBackground, scaled, type CardGeometry } from "./cardCanvas";
import { breakCardLinesGreedy, breakCardLinesOptimal, ellipsize } from "./cardBreak";
import { fitTextBox } from "./cardFit";
import { clipScene, firstChars, normalizeCardText, shortBookTitle, sourceLine } from "./cardText";
import { drawAligned, drawCardFooter, drawDiagonalWatermark, drawPageMark } from "./cardFurniture";
import { chapterLabelParts, fitPainText, groupClauses } from "./knowledgeText";
import { mixedTextWidth } from "./mixedText";

export interface ConceptCardInput {
  term: string;
  plain: string;
  scene?: string;
  evidence?: string;
  chapter?: string;
  book?: string;
  author?: string;
}

export interface MethodCardInput {
  action: string;
  /** only the first five are drawn */
  steps: string[];
  scope?: string;
  chapter?: string;
  book?: string;
  author?: string;
}

export interface PainCardInput {
  pain: string;
  turn?: string;
  /** the turn was written by the user */
  turnCustom?: boolean;
  chapter?: string;
  book?: string;
  author?: string;
}

interface Card {
  ctx: CanvasRenderingContext2D;
  g: CardGeometry;
  theme: CardTheme;
  fonts: { quote: string; meta: string };
  s: (n: number) => number;
}

function startCard(options: CardRenderOptions): Card & { canvas: HTMLCanvasElement | OffscreenCanvas } {
  const g = cardGeometry(options.ratio);
  const { canvas, ctx } = createCardCanvas(options.ratio);
  const theme = themeOf(options.theme);
  ctx.textBaseline = "alphabetic";
  paintCardBackground(ctx, g.w, g.h, theme);
  return { canvas, ctx, g, theme, fonts: cardFontPair(options.font), s: (n) => scaled(g, n) };
}

async function finishCard(c: Card & { canvas: HTMLCanvasElement | OffscreenCanvas }, options: CardRenderOptions, footer: { author?: string; source?: string }): Promise<Blob> {
  const { ctx, g, theme } = c;
  drawCardFooter(ctx, g, theme, { ...footer, brand: (options.brand ?? "").trim(), align: "left", metaFamily: c.fonts.meta });
  if ((options.watermark ?? "").trim()) drawDiagonalWatermark(ctx, theme, options.watermark!, g.w / 2, g.h / 2, Math.round(g.w * 0.085), 0.07);
  drawPageMark(ctx, g, theme, options.pageMark ?? "", options.font);
  return canvasToPng(c.canvas);
}

function write(ctx: CanvasRenderingContext2D, s: string, x: number, y: number, font: string, colour: string, alpha = 1): void {
  ctx.save();
  ctx.font = font;
  ctx.fillStyle = colour;
  ctx.globalAlpha = alpha;
  drawAligned(ctx, s, x, y);
  ctx.restore();
}

/** Lines from `top` down, each baseline one size below its line's top; returns the y after the last. */
function writeLines(ctx: CanvasRenderingContext2D, lines: string[], x: number, top: number, size: number, step: number, font: string, colour: string, alpha = 1): number {
  lines.forEach((l, i) => write(ctx, l, x, top + i * step + size, font, colour, alpha));
  return top + lines.length * step;
}

function roundedRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  const rr = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.beginPath();
  ctx.moveTo(x + rr, y);
  ctx.arcTo(x + w, y, x + w, y + h, rr);
  ctx.arcTo(x + w, y + h, x, y + h, rr);
  ctx.arcTo(x, y + h, x, y, rr);
  ctx.arcTo(x, y, x + w, y, rr);
  ctx.closePath();
}

function fillRounded(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number, colour: string, alpha: number): void {
  ctx.save();
  ctx.globalAlpha = alpha;
  ctx.fillStyle = colour;
  roundedRect(ctx, x, y, w, h, r);
  ctx.fill();
  ctx.restore();
}

/** A pill's height at a text size. */
export const pillHeight = (size: number) => Math.round(size + 2 * Math.round(size * 0.34));

/** A fully rounded label at (x, y) (its top-left corner); accent or grey. Returns its width. */
export function drawPill(ctx: CanvasRenderingContext2D, theme: CardTheme, text: string, x: number, y: number, size: number, variant: "accent" | "grey", metaFamily: string): number {
  const font = `600 ${size}px ${metaFamily}`;
  const padX = Math.round(size * 0.72);
  const h = pillHeight(size);
  const w = mixedTextWidth(ctx, text, font) + 2 * padX;
  fillRounded(ctx, x, y, w, h, h / 2, variant === "accent" ? theme.accent : theme.dim, variant === "accent" ? 0.12 : 0.09);
  ctx.save();
  ctx.textBaseline = "middle";
  write(ctx, text, x + padX, y + h / 2 + 1, font, variant === "accent" ? theme.accent : theme.fg);
  ctx.restore();
  return w;
}

/** The kicker line and the fitted headline under it; the headline's size and last baseline. */
function headline(c: Card, kicker: string, text: string, boxH: number, sizes: number[], family: string, fitWeight: number, drawWeight: number): { size: number; baseline: number } {
  const { ctx, g, theme } = c;
  write(ctx, kicker, g.left, Math.round(g.h * 0.118), `600 ${c.s(28)}px ${c.fonts.meta}`, theme.accent);
  const fit = fitTextBox(ctx, text, g.width, Math.round(g.h * boxH), sizes.map(c.s), family, breakCardLinesGreedy, fitWeight);
  const top = Math.round(g.h * 0.158) + fit.size;
  fit.lines.forEach((l, i) => write(ctx, l, g.left, top + i * fit.lineHeight, `${drawWeight} ${fit.size}px ${family}`, theme.fg));
  return { size: fit.size, baseline: top + (fit.lines.length - 1) * fit.lineHeight };
}

const SENTENCE_CUT = /(?<=[。！？；])/;

/** The definition's lines at a font: grouped clauses when they make at most 7 lines, else the minimum-cost breaker. */
function definitionLines(ctx: CanvasRenderingContext2D, text: string, maxW: number): string[] {
  const grouped = groupClauses(ctx, text, maxW, 7);
  return grouped && grouped.length <= 7 ? grouped : breakCardLinesOptimal(ctx, text, maxW);
}

export async function renderConceptCard(input: ConceptCardInput, options: CardRenderOptions = {}): Promise<Blob> {
  const card = normalizeCardText({ ...input });
  const c = startCard(options);
  const { ctx, g, theme, fonts, s } = c;
  const h = g.h;
  const term = headline(c, "概念 · 一句话讲清", (card.term ?? "").trim() || "概念", 0.15, [108, 94, 80, 68, 56, 46], CARD_FONT_STACKS.heavySans, 900, 900);

  // the vertical plan: box top k, lower limit v, base gap x, box padding b, bottom row height K
  const k = term.baseline + Math.round(term.size * 0.24) + Math.round(h * 0.05);
  const v = g.footerY - Math.round(h * 0.075);
  const x = Math.round(h * 0.042);
  const b = s(50);
  const colGap = Math.round(g.width * 0.06);
  const col = (g.width - colGap) / 2;
  const evidenceFont = `400 ${s(28)}px ${fonts.meta}`;
  ctx.font = evidenceFont;
  const evidence = (card.evidence ?? "").trim() ? breakCardLinesGreedy(ctx, card.evidence!.trim(), col).slice(0, 3) : [];
  const { label, rest } = chapterLabelParts(card.chapter ?? "");
  const title = (card.book ?? "").trim() ? shortBookTitle(card.book!) : "";
  const under = [label && title ? `《${title}》` : "", label && rest ? `｜ ${rest}` : ""].filter(Boolean);
  const underStep = Math.round(s(25) * 1.6);
  const evidenceH = evidence.length ? s(44) + evidence.length * s(40) : 0;
  const sourceH = label || title ? s(14) + pillHeight(s(24)) + s(16) + Math.min(2, under.length) * underStep : 0;
  const K = Math.max(evidenceH, sourceH);

  // the scene, when it fits in two lines and leaves the definition room
  const sceneText = (card.scene ?? "").trim() ? clipScene(card.scene!, 46) : "";
  let scene: { lines: string[]; size: number; step: number; H: number } | null = null;
  if (sceneText)
    for (const size of [31, 29, 27, 25, 23].map(s)) {
      ctx.font = `400 ${size}px ${fonts.meta}`;
      const lines = breakCardLinesGreedy(ctx, sceneText, g.width);
      if (lines.length <= 2) {
        const step = Math.round(1.55 * size);
        scene = { lines, size, step, H: pillHeight(s(22)) + s(18) + lines.length * step };
        break;
      }
    }
  const planned = !!scene && v - k - 2 * x - scene.H - K >= Math.round(h * 0.17);

  // the definition
  const defX = g.left + Math.round(g.width * 0.05);
  const defW = g.width - 2 * Math.round(g.width * 0.05);
  const budget = Math.max(Math.round(h * 0.1), v - k - x * (planned ? 2 : 1) - (planned ? scene!.H : 0) - K - 2 * b);
  const plain = (card.plain ?? "").trim();
  const sizes = [58, 52, 46, 41, 36].map(s);
  let def = { lines: [] as string[], size: sizes[sizes.length - 1], step: Math.round(sizes[sizes.length - 1] * 1.52) };
  for (const size of sizes) {
    ctx.font = `600 ${size}px ${fonts.quote}`;
    def = { lines: definitionLines(ctx, plain, defW), size, step: Math.round(size * 1.52) };
    if (def.lines.length * def.step <= budget) break;
  }
  if (def.lines.length > 7) {
    ctx.font = `600 ${def.size}px ${fonts.quote}`;
    const sentences = plain.split(SENTENCE_CUT).filter((p) => p.trim());
    let kept: string[] | null = null;
    for (let n = sentences.length - 1; n >= 1 && !kept; n--) {
      const lines = definitionLines(ctx, sentences.slice(0, n).join(""), defW);
      if (lines.length <= 7) kept = lines;
    }
    def.lines = kept ?? def.lines.slice(0, 7);
  }

  // the box, and the gaps that share out the spare room
  const de = Math.max(Math.round(h * 0.1), def.lines.length * def.step + 2 * b);
  const withScene = planned && k + de + 2 * x + scene!.H + K <= v;
  const n = withScene ? 2 : 1;
  const spare = Math.max(0, v - (k + de + x * n + (withScene ? scene!.H : 0) + K));
  const extra = Math.min(Math.round(h * 0.035), Math.round(spare * 0.3));
  const boxH = de + 2 * extra;
  const gap = x + Math.max(0, Math.min(Math.round(h * 0.075), Math.floor(((spare - 2 * extra) * 0.55) / n)));
  fillRounded(ctx, g.left, k, g.width, boxH, s(28), theme.accent, 0.1);
  ctx.fillStyle = theme.accent;
  ctx.fillRect(g.left, k + s(20), s(10), Math.max(0, boxH - 2 * s(20)));
  writeLines(ctx, def.lines, defX, k + Math.max(b, Math.round((boxH - def.lines.length * def.step) / 2)), def.size, def.step, `600 ${def.size}px ${fonts.quote}`, theme.fg);

  let y = k + boxH;
  if (withScene && scene) {
    y += gap;
    drawPill(ctx, theme, "生活场景", g.left, y, s(22), "accent", fonts.meta);
    y = writeLines(ctx, scene.lines, g.left, y + pillHeight(s(22)) + s(18), scene.size, scene.step, `400 ${scene.size}px ${fonts.meta}`, theme.fg);
  }
  const row = y + gap;
  const labelFont = `600 ${s(26)}px ${fonts.meta}`;
  if (evidence.length) {
    write(ctx, "书里怎么说", g.left, row + s(26), labelFont, theme.dim);
    evidence.forEach((l, i) => write(ctx, l, g.left, row + s(44) + i * s(40) + s(28), evidenceFont, theme.fg));
  }
  const right = g.left + col + colGap;
  write(ctx, "出处", right, row + s(26), labelFont, theme.accent);
  if (label || title) {
    const pillTop = row + s(26) + s(14);
    ctx.font = `600 ${s(24)}px ${fonts.meta}`;
    drawPill(ctx, theme, ellipsize(ctx, label || `《${title}》`, col - s(24)), right, pillTop, s(24), "grey", fonts.meta);
    const underFont = `400 ${s(25)}px ${fonts.meta}`;
    ctx.font = underFont;
    under.slice(0, 2).forEach((l, i) =>
      write(ctx, ellipsize(ctx, l, col), right, pillTop + pillHeight(s(24)) + s(16) + i * underStep + s(25), underFont, theme.dim, l.startsWith("｜") ? 0.72 : 1),
    );
  }
  return finishCard(c, options, { author: card.author });
}

export async function renderMethodCard(input: MethodCardInput, options: CardRenderOptions = {}): Promise<Blob> {
  const card = normalizeCardText({ ...input, steps: (input.steps ?? []).filter((t) => typeof t === "string" && t.trim()) });
  const c = startCard(options);
  const { ctx, g, theme, fonts, s } = c;
  const h = g.h;
  const action = headline(c, "方法 · 照着做", (card.action ?? "").trim() || "方法", 0.17, [86, 74, 64, 54, 46, 40], fonts.quote, 600, 700);
  const a = action.baseline + Math.round(action.size * 0.22);

  const indent = s(72);
  const stepSize = s(34);
  const stepFont = `600 ${stepSize}px ${fonts.meta}`;
  const stepStep = Math.round(stepSize * 1.5);
  ctx.font = stepFont;
  const steps = card.steps.slice(0, 5).map((t) => breakCardLinesGreedy(ctx, t.trim(), g.width - indent));
  const lineCount = steps.reduce((n, l) => n + l.length, 0);

  const scopeText = (card.scope ?? "").trim();
  let scopeSize = s(30);
  while (scopeSize > s(22) && mixedTextWidth(ctx, scopeText, `600 ${scopeSize}px ${fonts.meta}`) + s(56) > g.width) scopeSize--;
  const scopeH = Math.round(scopeSize * 2.15);
  const cGap = Math.round(h * 0.05);
  const spare = Math.max(0, g.footerY - Math.round(h * 0.075) - (a + cGap + lineCount * stepStep + Math.max(0, steps.length - 1) * s(22) + (scopeText ? cGap + scopeH : 0)));
  const stepGap = s(22) + Math.min(Math.round(h * 0.075), Math.floor((spare * 0.8) / Math.max(1, steps.length)));
  let y = a + cGap + Math.min(Math.round(h * 0.04), Math.floor(spare * 0.1));
  steps.forEach((lines, i) => {
    write(ctx, String(i + 1).padStart(2, "0"), g.left, y + stepSize, `700 ${s(40)}px ${fonts.quote}`, theme.accent);
    y = writeLines(ctx, lines, g.left + indent, y, stepSize, stepStep, stepFont, theme.fg);
    if (i < steps.length - 1) y += stepGap;
  });
  if (scopeText) {
    const font = `600 ${scopeSize}px ${fonts.meta}`;
    const top = y + Math.round(0.75 * stepGap);
    const w = Math.min(g.width, mixedTextWidth(ctx, scopeText, font) + s(56));
    fillRounded(ctx, g.left, top, w, scopeH, scopeH / 2, theme.accent, 0.12);
    ctx.font = font;
    write(ctx, ellipsize(ctx, scopeText, w - s(56)), g.left + s(28), top + Math.round(scopeH / 2 + scopeSize * 0.36), font, theme.accent);
    y = top + scopeH;
  }
  const source = sourceLine(card.book ?? "", card.chapter ?? "");
  if (source) {
    const font = `400 ${s(26)}px ${fonts.meta}`;
    ctx.font = font;
    write(ctx, ellipsize(ctx, source, g.width), g.left, y + Math.round(h * 0.045) + s(26), font, theme.dim);
  }
  return finishCard(c, options, { author: card.author });
}

export async function renderPainCard(input: PainCardInput, options: CardRenderOptions = {}): Promise<Blob> {
  const card = normalizeCardText({ ...input });
  const c = startCard(options);
  const { ctx, g, theme, fonts, s } = c;
  const h = g.h;
  const turnText = (card.turn ?? "").trim();
  const pain = turnText
    ? fitPainText(ctx, card.pain ?? "", g.width, [52, 48, 45, 42].map(s), 6, fonts.quote, 600)
    : fitPainText(ctx, card.pain ?? "", g.width, [58, 54, 50, 46, 42].map(s), 7, fonts.quote, 600);
  const painFont = `600 ${pain.size}px ${fonts.quote}`;
  const z = g.pad + Math.round(h * 0.075);
  const J = g.footerY - Math.round(h * 0.075);
  const P = pain.size + (pain.lines.length - 1) * pain.lineHeight + Math.round(pain.size * 0.22);
  const source = sourceLine(card.book ?? "", card.chapter ?? "");
  const author = firstChars((card.author ?? "").trim(), 24);

  if (turnText) {
    const turn = fitPainText(ctx, turnText, g.width, [60, 56, 52, 48].map(s), 4, fonts.quote, 700);
    const I = s(50);
    const Q = s(29) + s(26) + turn.size + (turn.lines.length - 1) * turn.lineHeight + Math.round(turn.size * 0.22);
    const spare = Math.max(0, J - z - (P + 2 * I + Q));
    const split = z + P + I + Math.round(spare * 0.5);
    const painTop = z + Math.max(0, Math.round((split - z - I - P) / 2));
    const turnTop = split + I + Math.max(0, Math.round((J - split - I - Q) / 2));
    ctx.save();
    ctx.fillStyle = theme.fg;
    ctx.globalAlpha = 0.09;
    ctx.fillRect(0, 0, g.w, split);
    ctx.fillStyle = theme.accent;
    ctx.globalAlpha = 0.14;
    ctx.fillRect(0, split, g.w, g.h - split);
    ctx.restore();
    ctx.fillStyle = theme.accent;
    ctx.fillRect(g.left, Math.round(split - s(3) / 2), g.width, s(3));
    writeLines(ctx, pain.lines, g.left, painTop, pain.size, pain.lineHeight, painFont, theme.fg);
    write(ctx, card.turnCustom ? "转机 · 自拟" : "转机", g.left, turnTop + s(29), `600 ${s(29)}px ${fonts.meta}`, theme.accent);
    turn.lines.forEach((l, i) => write(ctx, l, g.left, turnTop + s(29) + s(26) + turn.size + i * turn.lineHeight, `700 ${turn.size}px ${fonts.quote}`, theme.fg));
    const plainSource = source.replace(/^—+/, "");
    return finishCard(c, options, source ? { source: author ? `${author} · ${plainSource}` : source } : { author });
  }

  ctx.save();
  ctx.fillStyle = theme.fg;
  ctx.globalAlpha = 0.05;
  ctx.fillRect(0, 0, g.w, g.h);
  ctx.restore();
  const painTop = z + Math.round(Math.max(0, J - z - P) * 0.46);
  writeLines(ctx, pain.lines, g.left, painTop, pain.size, pain.lineHeight, painFont, theme.fg);
  const bottom = painTop + P;
  const below = source || (author ? `——${author}` : "");
  if (below) {
    const font = `400 ${s(29)}px ${fonts.meta}`;
    ctx.font = font;
    write(ctx, ellipsize(ctx, below, g.width), g.left, bottom + s(48) + s(29), font, theme.dim, 0.78);
  }
  ctx.fillStyle = theme.rule;
  ctx.fillRect(g.left, Math.round(Math.min(bottom + s(116), g.footerY - s(78)) - s(2) / 2), g.width, s(2));
  return finishCard(c, options, { author });
}
