// Dark pages for PDFs: grey pixels (paper, ink, grey rules) move onto a warm dark ramp; colours stay.
import { isDarkTheme } from "../paginate/themes";

const DARK = [43, 41, 38] as const;
const LIGHT = [216, 210, 198] as const;

/** Recolours RGBA pixels in place: white paper becomes DARK, black ink LIGHT, coloured pixels and alpha are kept. */
export function recolourDark(data: Uint8ClampedArray | Uint8Array): void {
  for (let i = 0; i + 3 < data.length; i += 4) {
    const r = data[i];
    const g = data[i + 1];
    const b = data[i + 2];
    if (Math.max(r, g, b) - Math.min(r, g, b) > 24) continue;
    const t = 1 - (r + g + b) / 765;
    data[i] = Math.round(DARK[0] + (LIGHT[0] - DARK[0]) * t);
    data[i + 1] = Math.round(DARK[1] + (LIGHT[1] - DARK[1]) * t);
    data[i + 2] = Math.round(DARK[2] + (LIGHT[2] - DARK[2]) * t);
  }
}

/** Whether PDF pages are drawn dark: "on", "off", or (any other mode) with the dark reader themes. */
export function pdfDarkFor(mode: string, theme: string): boolean {
  if (mode === "on") return true;
  if (mode === "off") return false;
  return isDarkTheme(theme);
}
