// Paints one laid-out page onto a new canvas in a reader theme: background, running head and page
// number, lines (as one string, or glyph by glyph where glue, hyphens or justification apply, a run of
// ideographs at a time where the canvas has letter spacing) and images.
import { isIdeograph, isPairTail, glyphUnits } from "../linebreak/chars";
import { charBoxes, measurerFor, setFont } from "../linebreak/measure";
import { HYPHEN, IMAGE_FALLBACK, canvasUnavailable } from "../messages";
import { platform } from "../platform";
import type { PageCanvas } from "../types";
import { fontString, type PageLayout, type PaintOptions } from "./layout";
import { themeOf } from "./themes";

export function renderFlowPage(page: PageLayout, o: PaintOptions): PageCanvas {
  const canvas = platform().createCanvas(Math.max(1, Math.round(o.w * o.dpr)), Math.max(1, Math.round(o.h * o.dpr)));
  // A page is drawn once and then copied onto the views' canvases: a canvas in memory is made and filled
  // many times faster than an accelerated one (tens of ms for a page at ratio 2 without a fast GPU).
  const ctx = canvas?.getContext("2d", { willReadFrequently: true }) as CanvasRenderingContext2D | null | undefined;
  if (!canvas || !ctx) throw new Error(canvasUnavailable);
  const theme = themeOf(o.theme);
  ctx.fillStyle = theme.bg;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.scale(o.dpr, o.dpr);
  ctx.textBaseline = "alphabetic";
  ctx.textAlign = "left";
  const spaced = "letterSpacing" in ctx;

  if (page.chromeSize !== undefined && page.headerY !== undefined) {
    setFont(ctx, fontString(400, page.chromeSize, o.fontFamily));
    ctx.fillStyle = theme.dim;
    if (page.header) {
      ctx.textAlign = "center";
      ctx.fillText(page.header, o.w / 2, page.headerY);
    }
    if (o.pageNo !== undefined && page.headerRightX !== undefined) {
      ctx.textAlign = "right";
      ctx.fillText(o.total !== undefined ? `${o.pageNo} / ${o.total}` : `${o.pageNo}`, page.headerRightX, page.headerY);
    }
    ctx.textAlign = "left";
  }

  for (const line of page.lines) {
    const font = fontString(line.weight, line.size, o.fontFamily);
    setFont(ctx, font);
    ctx.fillStyle = line.dim ? theme.dim : theme.fg;
    if (!line.hasGlue && !line.hyphens?.length && !(line.spacing > 0)) {
      ctx.fillText(line.text, line.x, line.y);
      continue;
    }
    const measure = measurerFor(ctx, font);
    const { offsets, widths } = charBoxes(line.text, line.size, measure, line.spacing, line.hyphens);
    const hyphens = new Set(line.hyphens ?? []);
    const t = line.text;
    for (let i = 0; i < t.length; i++) {
      if (isPairTail(t, i)) continue;
      // A run of ideographs (fixed advances, no kerning, glue or hyphen among them) is drawn in one call,
      // spaced by the canvas's letter spacing, at the offsets glyph-by-glyph drawing would use.
      let end = i + 1;
      if (spaced) while (end < t.length && isIdeograph(t.charCodeAt(end)) && isIdeograph(t.charCodeAt(end - 1))) end++;
      if (end > i + 1) {
        const spacing = `${line.spacing}px`;
        if (ctx.letterSpacing !== spacing) ctx.letterSpacing = spacing;
        ctx.fillText(t.slice(i, end), line.x + offsets[i], line.y);
        i = end - 1;
        continue;
      }
      const n = glyphUnits(t, i);
      ctx.fillText(n === 1 ? t[i] : t.slice(i, i + n), line.x + offsets[i], line.y);
      if (hyphens.has(i)) ctx.fillText(HYPHEN, line.x + offsets[i] + widths[i], line.y);
    }
    if (spaced && ctx.letterSpacing !== "0px") ctx.letterSpacing = "0px";
  }

  for (const im of page.images) {
    try {
      if (!im.image) throw new Error("no image");
      ctx.drawImage(im.image, im.x, im.y, im.w, im.h);
    } catch {
      setFont(ctx, fontString(400, 13, o.fontFamily));
      ctx.fillStyle = theme.dim;
      ctx.fillText(im.alt || IMAGE_FALLBACK, im.x, im.y + 16);
    }
    ctx.strokeStyle = theme.rule;
    ctx.lineWidth = 1;
    ctx.strokeRect(im.x + 0.5, im.y + 0.5, im.w - 1, im.h - 1);
  }
  return canvas;
}
