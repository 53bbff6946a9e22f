// Insight cards: up to three newspaper-style cards of an article (a claim, the quote in red, the reasoning).
import { CARD_FONT_STACKS, LATIN_CARD_FONT } from "./cardTables";
import { canvasToPng, createCanvasOf } from "./cardCanvas";
import { wrapByChars } from "./cardBreak";
import { fitTextBox } from "./cardFit";
import { shortBookTitle } from "./cardText";
import { drawAligned } from "./cardFurniture";
import { checkHeadline, pickHeadline, pickInsightBody } from "./insightText";

export interface InsightArticle {
  book?: string;
  paragraphs: { quote: string; body: string }[];
}

export const INSIGHT_COLOURS = { paper: "#F4ECDB", ink: "#26211C", red: "#B01C2E", grey: "#7A6B57" } as const;

const W = 1242;
const H = 1660;
const serif = CARD_FONT_STACKS.serif;
const sans = CARD_FONT_STACKS.sans;

/** The card's label: "核心观点" alone, else "论据 n / total". */
export const insightLabel = (n: number, total: number) => (total === 1 ? "核心观点" : `论据 ${n} / ${total}`);

/** The local date as "2026 年 5 月 7 日". */
export const insightDate = (d: Date) => `${d.getFullYear()} 年 ${d.getMonth() + 1} 月 ${d.getDate()} 日`;

export interface InsightCardText {
  label: string;
  headline: string;
  quote: string;
  body: string;
}

/** What each card says, for the first three paragraphs with both a quote and a body. */
export function insightCardTexts(article: InsightArticle, headlines?: string[]): InsightCardText[] {
  const used = (article.paragraphs ?? []).filter((p) => (p.quote ?? "").trim() && (p.body ?? "").trim()).slice(0, 3);
  const bodies: string[] = [];
  return used.map((p, i) => {
    const quote = p.quote.trim();
    const headline = checkHeadline((headlines?.[i] ?? "").trim() || pickHeadline(quote), quote);
    const body = pickInsightBody(p.body, quote, headline, bodies);
    if (body) bodies.push(body);
    return { label: insightLabel(i + 1, used.length), headline, quote, body };
  });
}

async function drawInsightCard(t: InsightCardText, book: string, today: Date): Promise<Blob> {
  const { canvas, ctx } = createCanvasOf(W, H);
  const C = INSIGHT_COLOURS;
  const put = (s: string, x: number, y: number, font: string, colour: string, align: "left" | "right" = "left") => {
    ctx.font = font;
    ctx.fillStyle = colour;
    return drawAligned(ctx, s, x, y, align);
  };
  ctx.fillStyle = C.paper;
  ctx.fillRect(0, 0, W, H);
  ctx.strokeStyle = C.red;
  ctx.lineWidth = 3;
  ctx.strokeRect(58, 58, W - 116, H - 116);
  ctx.lineWidth = 1.4;
  ctx.strokeRect(69, 69, W - 138, H - 138);
  const end = put("Quillmar", 108, 209, `800 104px ${serif}`, C.red);
  put("每日精读就用Quillmar", end + 30, 209 - 24, `500 28px ${serif}`, C.ink);
  ctx.fillStyle = C.red;
  ctx.fillRect(108, 249 - 1.2, 1026, 2.4);
  ctx.fillRect(108, 258 - 1.2, 1026, 2.4);
  put(t.label, 108, 334, `600 30px ${sans}`, C.grey);

  const block = (text: string, top: number, maxH: number, sizes: number[], weight: number, colour: string) => {
    const fit = fitTextBox(ctx, text, 1026, maxH, sizes, serif, wrapByChars, weight);
    fit.lines.forEach((l, i) => put(l, 108, top + i * fit.lineHeight + fit.size, `${weight} ${fit.size}px ${serif}`, colour));
    return top + fit.lines.length * fit.lineHeight;
  };
  let y = block(t.headline, 395, 240, [60, 54, 50, 46, 42], 800, C.ink);
  y += 26;
  ctx.fillStyle = C.red;
  ctx.fillRect(108, y, 130, 4);
  y = block(t.quote, y + 4 + 38, 460, [48, 44, 40, 36, 32], 800, C.red);
  if (t.body) block(t.body, y + 32, Math.max(0, 1532 - 10 - (y + 32)), [38, 34, 31, 28], 400, C.ink);

  put("Quillmar", 108, 1562, `600 26px ${LATIN_CARD_FONT}`, C.ink);
  if ((book ?? "").trim()) put(`— 摘自《${shortBookTitle(book)}》`, 1134, 1554, `500 30px ${serif}`, C.ink, "right");
  put(insightDate(today), 1134, 1586, `500 22px ${sans}`, C.grey, "right");
  return canvasToPng(canvas);
}

/** One PNG per used paragraph (at most three); an article without usable paragraphs gives none. */
export async function renderInsightCards(article: InsightArticle, headlines?: string[], today = new Date()): Promise<Blob[]> {
  const out: Blob[] = [];
  for (const t of insightCardTexts(article, headlines)) out.push(await drawInsightCard(t, article.book ?? "", today));
  return out;
}
