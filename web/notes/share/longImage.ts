// The long image: many quotes stacked on one tall themed PNG, grouped by book when they come from two or
// more books, cut to a height a phone can still open.
import { CARD_MESSAGES, cardFontPair, themeOf, type CardRenderOptions } from "./cardTables";
import { canvasToPng, createCanvasOf, paintCardBackground } from "./cardCanvas";
import { wrapByChars } from "./cardBreak";
import { shortBookTitle } from "./cardText";
import { drawAligned, drawDiagonalWatermark, drawQrCode } from "./cardFurniture";

export interface LongImageResult {
  blob: Blob;
  /** quotes drawn */
  count: number;
  truncated: boolean;
  /** books drawn (1 when not grouped) */
  groups: number;
}

export const LONG_IMAGE = {
  width: 1242,
  inset: 54,
  left: 114,
  contentWidth: 1014,
  quoteSize: 44,
  lineStep: 70,
  header: 300,
  footerWithQr: 330,
  footer: 140,
  heading: 170,
  minHeight: 900,
  maxHeight: 16000,
} as const;

type Row = { kind: "book"; book: string } | { kind: "quote"; book: string; lines: string[]; number: number };

const rowHeight = (row: Row, grouped: boolean) =>
  row.kind === "book" ? LONG_IMAGE.heading : 56 + row.lines.length * LONG_IMAGE.lineStep + (grouped ? 96 : 150);

export async function renderQuotesLongImage(
  records: { quote: string; book?: string }[],
  options: CardRenderOptions & { groupBooks?: boolean } = {},
): Promise<LongImageResult> {
  const theme = themeOf(options.theme);
  const fonts = cardFontPair(options.font);
  const brand = (options.brand ?? "").trim();
  const qr = (options.qr ?? "").trim();
  const quoteFont = `600 ${LONG_IMAGE.quoteSize}px ${fonts.quote}`;
  const measure = createCanvasOf(1, 1).ctx;
  measure.font = quoteFont;

  const books: string[] = [];
  const byBook = new Map<string, string[]>();
  const items = records.map((r) => ({ quote: (r.quote ?? "").trim(), book: (r.book ?? "").trim() || "读书笔记" }));
  for (const it of items) {
    if (!byBook.has(it.book)) {
      books.push(it.book);
      byBook.set(it.book, []);
    }
    byBook.get(it.book)!.push(it.quote);
  }
  const grouped = options.groupBooks !== false && books.length >= 2;
  const quoteRow = (quote: string, book: string, number: number): Row => ({ kind: "quote", book, lines: wrapByChars(measure, quote, LONG_IMAGE.contentWidth), number });
  let rows: Row[] = grouped
    ? books.flatMap((book) => [{ kind: "book", book } as Row, ...byBook.get(book)!.map((q, i) => quoteRow(q, book, i + 1))])
    : items.map((it, i) => quoteRow(it.quote, it.book, i + 1));

  const footer = qr ? LONG_IMAGE.footerWithQr : LONG_IMAGE.footer;
  const heightOf = (rs: Row[]) => LONG_IMAGE.header + footer + 2 * LONG_IMAGE.inset + rs.reduce((a, r) => a + rowHeight(r, grouped), 0);
  const full = heightOf(rows);
  let truncated = false;
  while (heightOf(rows) > LONG_IMAGE.maxHeight && rows.length > 1) {
    rows = rows.slice(0, -1);
    truncated = true;
  }
  while (rows.length && rows[rows.length - 1].kind === "book") {
    rows = rows.slice(0, -1);
    truncated = true;
  }
  const height = Math.min(LONG_IMAGE.maxHeight, Math.max(LONG_IMAGE.minHeight, full));
  const count = rows.filter((r) => r.kind === "quote").length;
  const groups = grouped ? rows.filter((r) => r.kind === "book").length : 1;

  const { canvas, ctx } = createCanvasOf(LONG_IMAGE.width, height);
  const W = LONG_IMAGE.width;
  const L = LONG_IMAGE.left;
  const R = L + LONG_IMAGE.contentWidth;
  const put = (s: string, x: number, y: number, font: string, colour: string, align: "left" | "right" = "left") => {
    ctx.font = font;
    ctx.fillStyle = colour;
    drawAligned(ctx, s, x, y, align);
  };
  paintCardBackground(ctx, W, height, theme);
  ctx.strokeStyle = theme.rule;
  ctx.lineWidth = 2;
  ctx.strokeRect(LONG_IMAGE.inset, LONG_IMAGE.inset, W - 2 * LONG_IMAGE.inset, height - 2 * LONG_IMAGE.inset);

  put("读书笔记", L, 174, `700 52px ${fonts.quote}`, theme.fg);
  let summary = `${count} 条划线`;
  if (grouped) summary += ` · ${groups} 本书`;
  if (brand) summary += ` · ${brand}`;
  put(summary, L, 226, `400 30px ${fonts.meta}`, theme.dim);

  let y = 354;
  rows.forEach((row, i) => {
    if (row.kind === "book") {
      ctx.fillStyle = theme.accent;
      ctx.fillRect(L, y + 18, 8, 52);
      put(`《${shortBookTitle(row.book, 16)}》`, 140, y + 62, `700 40px ${fonts.quote}`, theme.fg);
      ctx.fillStyle = theme.rule;
      ctx.fillRect(L, y + 138, R - L, 1);
      y += LONG_IMAGE.heading;
      return;
    }
    put(String(row.number).padStart(2, "0"), L, y, `700 30px ${fonts.meta}`, theme.accent);
    row.lines.forEach((l, k) => put(l, L, y + 56 + k * LONG_IMAGE.lineStep + LONG_IMAGE.quoteSize, quoteFont, theme.fg));
    const last = y + 56 + row.lines.length * LONG_IMAGE.lineStep;
    if (!grouped) put(`——《${shortBookTitle(row.book, 16)}》`, L, last + 18 + 28, `400 28px ${fonts.meta}`, theme.dim);
    if (rows[i + 1]?.kind === "quote") {
      ctx.fillStyle = theme.rule;
      ctx.fillRect(L, last + 62, R - L, 1);
    }
    y = last + (grouped ? 96 : 150);
  });

  for (let wy = 620; wy < height - 240; wy += 1000) drawDiagonalWatermark(ctx, theme, options.watermark ?? "", W / 2, wy, 128, 0.05);
  const signature = brand || "Quillmar";
  if (qr) {
    drawQrCode(ctx, qr, { x: 928, y: height - 268, size: 200 });
    put(signature, 904, height - 114, `400 26px ${fonts.meta}`, theme.dim, "right");
  } else put(signature, 1128, height - 100, `600 26px ${fonts.meta}`, theme.accent, "right");
  return { blob: await canvasToPng(canvas, CARD_MESSAGES.longImageFailed), count, truncated, groups };
}
