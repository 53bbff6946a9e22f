// The current layout as an SVG picture: folded branches show only their "+N" count.
import { BrandWatermarkSvg, brandWatermarkHeight, SYSTEM_FONT_STACK } from "../../structured";
import type { MindMapLayout } from "../types";
import { escapeXml } from "./xml";

export type MindMapTheme = "dark" | "light";

/** fill / border / text */
type Cell = [string, string, string];

export interface MindMapSvgTheme {
  background: string;
  edge: string;
  text: string;
  sub: string;
  fill: string;
  border: string;
  kinds: Record<string, Cell>;
}

export const MINDMAP_SVG_THEMES: Record<MindMapTheme, MindMapSvgTheme> = {
  dark: {
    background: "#1c1b1e",
    edge: "rgba(255,255,255,0.22)",
    text: "#e8e6e3",
    sub: "#9a9590",
    fill: "rgba(255,255,255,0.05)",
    border: "rgba(255,255,255,0.12)",
    kinds: {
      root: ["#c8884a", "#c8884a", "#1c1b1e"],
      chapter: ["rgba(200,136,74,0.16)", "rgba(200,136,74,0.55)", "#e8e6e3"],
      concept: ["rgba(255,255,255,0.06)", "rgba(255,255,255,0.16)", "#e8e6e3"],
      relation: ["rgba(147,165,232,0.14)", "rgba(147,165,232,0.42)", "#dfe4f6"],
      emphasis: ["rgba(95,211,154,0.14)", "rgba(95,211,154,0.4)", "#dff5e9"],
      example: ["rgba(255,255,255,0.04)", "rgba(255,255,255,0.1)", "#cfcbc6"],
      custom: ["rgba(255,255,255,0.04)", "rgba(255,255,255,0.14)", "#e8e6e3"],
    },
  },
  light: {
    background: "#ffffff",
    edge: "rgba(0,0,0,0.22)",
    text: "#1f1d1b",
    sub: "#6b6660",
    fill: "#f6f4f1",
    border: "#ddd8d2",
    kinds: {
      root: ["#b4763c", "#b4763c", "#ffffff"],
      chapter: ["#fbf1e6", "#e0b98c", "#3a2c1e"],
      concept: ["#f6f4f1", "#ddd8d2", "#1f1d1b"],
      relation: ["#eef1fb", "#b8c2e8", "#28304d"],
      emphasis: ["#ecf8f1", "#a8dcc2", "#1e3a2c"],
      example: ["#faf9f7", "#e6e2dd", "#3a3733"],
      custom: ["#f6f4f1", "#ddd8d2", "#1f1d1b"],
    },
  },
};

export interface MindMapSvgOptions {
  theme?: MindMapTheme;
  padding?: number;
  fontSize?: number;
  watermark?: boolean;
  responsive?: boolean;
}

const resolve = (o: MindMapSvgOptions) => ({
  theme: o.theme === "light" ? ("light" as const) : ("dark" as const),
  padding: o.padding ?? 28,
  fontSize: o.fontSize ?? 13,
  watermark: o.watermark !== false,
  responsive: o.responsive === true,
});

export function mindMapSvgSize(layout: MindMapLayout, options: MindMapSvgOptions = {}): { width: number; height: number } {
  const o = resolve(options);
  return {
    width: Math.ceil(layout.width + 2 * o.padding),
    height: Math.ceil(layout.height + 2 * o.padding + (o.watermark ? brandWatermarkHeight : 0)),
  };
}

const d1 = (n: number) => n.toFixed(1);

/** The control offset of an edge's curve: at least 14, toward the other end. */
export function edgeBend(x1: number, x2: number): number {
  const c = Math.max(14, Math.abs(x2 - x1) * 0.45);
  return x2 < x1 ? -c : c;
}

export function renderMindMapSvg(layout: MindMapLayout, options: MindMapSvgOptions = {}): string {
  const o = resolve(options);
  const t = MINDMAP_SVG_THEMES[o.theme];
  const { width: W, height: H } = mindMapSvgSize(layout, options);
  const p = o.padding;
  const out = [
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}"`,
  ];
  if (o.responsive) out.push(' style="max-width:100%;height:auto"');
  out.push(` font-family="${SYSTEM_FONT_STACK}">`);
  out.push(`<rect width="${W}" height="${H}" fill="${t.background}"/>`);
  out.push('<g fill="none" stroke-linecap="round">');
  for (const e of layout.edges) {
    const [x1, y1, x2, y2] = [e.x1 + p, e.y1 + p, e.x2 + p, e.y2 + p];
    const c = edgeBend(x1, x2);
    out.push(`<path d="M${d1(x1)} ${d1(y1)} C${d1(x1 + c)} ${d1(y1)} ${d1(x2 - c)} ${d1(y2)} ${d1(x2)} ${d1(y2)}" stroke="${t.edge}" stroke-width="1.5"/>`);
  }
  out.push("</g>");
  for (const n of layout.nodes) {
    const [fill, border, ink] = t.kinds[n.kind] ?? [t.fill, t.border, t.text];
    const left = n.x + p;
    const top = n.y - n.h / 2 + p;
    out.push("<g>");
    out.push(`<rect x="${d1(left)}" y="${d1(top)}" width="${n.w}" height="${n.h}" rx="7" ry="7" fill="${fill}" stroke="${border}" stroke-width="1"/>`);
    const step = n.h / n.lines.length;
    n.lines.forEach((line, i) => {
      const y = top + step * i + step / 2 + o.fontSize * 0.36;
      out.push(`<text x="${d1(left + n.w / 2)}" y="${d1(y)}" fill="${ink}" font-size="${o.fontSize}" text-anchor="middle">${escapeXml(line)}</text>`);
    });
    if (n.collapsed && n.hasChildren) {
      out.push(`<text x="${d1(left + n.w + 5)}" y="${d1(top + n.h / 2 + 3)}" fill="${t.sub}" font-size="${Math.round(o.fontSize * 0.75)}">+${n.childCount}</text>`);
    }
    out.push("</g>");
  }
  if (o.watermark) {
    // the band behind the strip starts just below the lowest box, never over its border
    const y0 = p + layout.height + 6;
    out.push(`<rect x="0" y="${d1(y0 - 4)}" width="${W}" height="${d1(H - y0 + 4)}" fill="${t.background}"/>`);
    out.push(BrandWatermarkSvg(W, y0, o.theme === "light" ? "onLight" : "onDark"));
  }
  out.push("</svg>");
  return out.join("\n");
}
