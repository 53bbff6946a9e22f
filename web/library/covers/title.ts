// Text fitting for generated covers: which title to show, how wide it is and at what size it fits.

const BOOK_EXTENSIONS = [".pdf", ".epub", ".txt", ".md", ".docx", ".mobi", ".azw3", ".cbz", ".cbr", ".html", ".htmlz"];

/** Title sizes in cqw (1 % of the cover's width), largest first. */
export const COVER_TITLE_SIZES = [11.5, 10, 8.8, 7.6, 6.6, 5.8, 5.2] as const;
// Reference cover 400 px wide, 80 % of it usable: at size s (cqw) a glyph is 4s px, so a line holds 320/4s = 80/s units.
const LINE_UNITS_TIMES_SIZE = 80;

export const UNTITLED = "未命名";

export function cleanCoverTitle(title: string | null | undefined): string {
  let t = (title ?? "").trim();
  if (t.length >= 2 && t.startsWith("《") && t.endsWith("》")) t = t.slice(1, -1);
  const lower = t.toLowerCase();
  const ext = BOOK_EXTENSIONS.find((e) => lower.endsWith(e));
  if (ext) t = t.slice(0, t.length - ext.length);
  t = t.trim();
  return t || UNTITLED;
}

/** Width units of one code point: a space 0.35, anything below U+2E80 0.55, CJK and above 1. */
export function codePointWidth(cp: number): number {
  if (cp === 0x20) return 0.35;
  return cp < 0x2e80 ? 0.55 : 1;
}

export function coverTitleWidth(text: string): number {
  let n = 0;
  for (const ch of text) n += codePointWidth(ch.codePointAt(0)!);
  return n;
}

const TRAILING_PUNCT = /[\s·,，。:：;；-]+$/u;

export function truncateToWidth(text: string, budget: number): string {
  const t = text.trim();
  if (coverTitleWidth(t) <= budget) return t;
  let out = "";
  let used = 0;
  for (const ch of t) {
    const w = codePointWidth(ch.codePointAt(0)!);
    if (used + w > budget - 1) break;
    out += ch;
    used += w;
  }
  return out.replace(TRAILING_PUNCT, "") + "…";
}

export function coverAuthorLine(author: string | null | undefined): string {
  return truncateToWidth((author ?? "").trim(), 16);
}

/** The largest title size (cqw) at which the displayed title fits in `maxLines` lines. */
export function fitCoverTitleSize(title: string, maxLines = 3): number {
  const n = coverTitleWidth(title);
  if (n <= 0) return COVER_TITLE_SIZES[0];
  for (const s of COVER_TITLE_SIZES) {
    const unitsPerLine = LINE_UNITS_TIMES_SIZE / s;
    if (Math.ceil(n / unitsPerLine) <= maxLines) return s;
  }
  return COVER_TITLE_SIZES[COVER_TITLE_SIZES.length - 1];
}

const BADGES: Record<string, string> = { comic: "CBZ", mobi: "MOBI", md: "MD", docx: "DOCX", html: "HTML" };

export function formatBadge(format: string | null | undefined): string {
  if (!format) return "";
  return BADGES[format] ?? format.toUpperCase();
}
