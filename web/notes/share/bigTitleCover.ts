// The big-title cover: a 1080 × 1440 poster of a huge title on yellow or white, some characters standing out.
import { cardFontPair } from "./cardTables";
import { canvasToPng, createCanvasOf } from "./cardCanvas";
import { drawAligned } from "./cardFurniture";

export interface BigTitleCoverInput {
  title: string;
  /** characters to stand out */
  highlight?: string;
  scheme?: "yellow" | "white";
  font?: string;
  /** bottom line */
  sub?: string;
}

export const BIG_TITLE_SCHEMES = {
  yellow: { ground: "#FFE600", text: "#111111", highlight: "#D32F2F", brand: "#111111" },
  white: { ground: "#FFFFFF", text: "#111111", highlight: "#FFE600", brand: "#999999" },
} as const;

const W = 1080;
const H = 1440;
const MAX_W = 920;
const MAX_H = 1240;

/** The title's lines: as the user broke them (｜, | or a line feed; at most 4), else 1 to 4 even lines. */
export function titleLines(title: string): string[] {
  const t = (title ?? "").replace(/\r/g, "").replace(/[｜|]/g, "\n").trim();
  if (!t) return ["金句封面"];
  if (t.includes("\n")) {
    const given = t
      .split("\n")
      .map((l) => l.trim())
      .filter(Boolean)
      .slice(0, 4);
    return given.length ? given : ["金句封面"];
  }
  const cs = Array.from(t);
  const n = cs.length;
  const k = n <= 6 ? 1 : n <= 13 ? 2 : n <= 21 ? 3 : 4;
  const base = Math.floor(n / k);
  const extra = n % k;
  const out: string[] = [];
  for (let i = 0, at = 0; i < k; i++) {
    const take = base + (i < extra ? 1 : 0);
    out.push(cs.slice(at, at + take).join(""));
    at += take;
  }
  return out;
}

export async function renderBigTitleCover(input: BigTitleCoverInput): Promise<Blob> {
  const scheme = BIG_TITLE_SCHEMES[input.scheme === "white" ? "white" : "yellow"];
  const fonts = cardFontPair(input.font ?? "sans");
  const { canvas, ctx } = createCanvasOf(W, H);
  ctx.fillStyle = scheme.ground;
  ctx.fillRect(0, 0, W, H);
  const lines = titleLines(input.title).map((l) => Array.from(l));
  const marked = new Set(Array.from(input.highlight ?? "").filter((c) => c.trim()));

  const widthsAt = (size: number) => {
    ctx.font = `900 ${size}px ${fonts.quote}`;
    return lines.map((l) => l.map((c) => ctx.measureText(c).width));
  };
  let size = 40;
  for (let s = 230; s > 40; s -= 2) {
    const blockW = Math.max(...widthsAt(s).map((ws) => ws.reduce((a, b) => a + b, 0)));
    if (blockW <= MAX_W && lines.length * Math.round(s * 1.12) <= MAX_H) {
      size = s;
      break;
    }
  }
  const widths = widthsAt(size);
  const step = Math.round(size * 1.12);
  const blockW = Math.max(...widths.map((ws) => ws.reduce((a, b) => a + b, 0)));
  const left = (W - blockW) / 2;
  const firstMiddle = (H - lines.length * step) / 2 + step / 2 - 30;
  ctx.font = `900 ${size}px ${fonts.quote}`;
  ctx.textBaseline = "middle";
  const drawLine = (l: string[], ws: number[], y: number, colourOf: (c: string) => string) => {
    let x = left;
    l.forEach((c, i) => {
      ctx.fillStyle = colourOf(c);
      ctx.fillText(c, x, y);
      x += ws[i];
    });
  };
  lines.forEach((l, i) => {
    const y = firstMiddle + i * step;
    if (input.scheme === "white") {
      const hit = l.map((c) => marked.has(c));
      const first = hit.indexOf(true);
      if (first >= 0) {
        const last = hit.lastIndexOf(true);
        const x0 = left + widths[i].slice(0, first).reduce((a, b) => a + b, 0) - 10;
        const x1 = left + widths[i].slice(0, last + 1).reduce((a, b) => a + b, 0) + 10;
        ctx.fillStyle = scheme.highlight;
        ctx.fillRect(x0, y - 0.46 * size, x1 - x0, 0.92 * size);
      }
      drawLine(l, widths[i], y, () => scheme.text);
    } else drawLine(l, widths[i], y, (c) => (marked.has(c) ? scheme.highlight : scheme.text));
  });
  ctx.fillStyle = scheme.brand;
  ctx.font = `600 30px ${fonts.meta}`;
  drawAligned(ctx, "Quillmar", 80, 72);
  const sub = (input.sub ?? "").trim();
  if (sub) {
    ctx.font = `500 34px ${fonts.meta}`;
    drawAligned(ctx, sub, 540, 1368, "center");
  }
  return canvasToPng(canvas);
}
