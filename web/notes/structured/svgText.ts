// Text in hand-written SVG: escaping, and widths estimated from character classes so a layout needs no
// canvas or fonts and comes out the same in every environment.

/** & < > and " as entities: safe in text nodes and in double-quoted attributes. */
export const escapeSvg = (text: string) =>
  String(text ?? "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");

// Hangul, CJK symbols and punctuation, kana, CJK ideographs (with extensions and compatibility forms),
// Yi, full-width forms, and the emoji planes.
const WIDE = /[\u1100-\u115F\u2E80-\u303E\u3041-\u33FF\u3400-\u4DBF\u4E00-\u9FFF\uA000-\uA4CF\uAC00-\uD7A3\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6]|[\u{1F300}-\u{1FAFF}\u{20000}-\u{3FFFD}]/u;
const NARROW = /[iljtfrI\s.,:;'!|()[\]{}]/;
const CAPITAL_OR_DIGIT = /[A-Z0-9]/;

/** A character's width in ems: wide 1, narrow 0.3, capitals and digits 0.62, the rest 0.54. */
export function estimateCharWidth(ch: string): number {
  if (WIDE.test(ch)) return 1;
  if (NARROW.test(ch)) return 0.3;
  if (CAPITAL_OR_DIGIT.test(ch)) return 0.62;
  return 0.54;
}

/** The estimated width of a text at a font size. */
export function estimateTextWidth(text: string, size: number): number {
  let w = 0;
  for (const ch of text ?? "") w += estimateCharWidth(ch);
  return w * size;
}

/** Every wide character alone, every white-space character alone, runs of the others as words. */
function unitsOf(para: string): string[] {
  return para.match(/\s|[^\s]/gu)?.reduce<string[]>((units, ch) => {
    const last = units[units.length - 1];
    const word = (c: string) => !/\s/.test(c) && !WIDE.test(c);
    if (last !== undefined && word(ch) && word(Array.from(last).pop()!)) units[units.length - 1] = last + ch;
    else units.push(ch);
    return units;
  }, []) ?? [];
}

/**
 * Lines of a text at a font size within maxW (at least twice the size): per paragraph, units while they fit;
 * a unit that does not starts the next line without its leading spaces; a unit too wide for a whole line is
 * split character by character. An empty paragraph is an empty line; the result is never empty.
 */
export function wrapSvgText(text: string, size: number, maxW: number): string[] {
  const limit = Math.max(2 * size, maxW);
  const lines: string[] = [];
  for (const para of String(text ?? "").split(/\r?\n/)) {
    const before = lines.length;
    let line = "";
    let w = 0;
    const flush = () => {
      lines.push(line.replace(/\s+$/, ""));
      line = "";
      w = 0;
    };
    for (let unit of unitsOf(para)) {
      let uw = estimateTextWidth(unit, size);
      if (w + uw <= limit) {
        line += unit;
        w += uw;
        continue;
      }
      if (line) {
        flush();
        unit = unit.replace(/^\s+/, "");
        if (!unit) continue;
        uw = estimateTextWidth(unit, size);
        if (uw <= limit) {
          line = unit;
          w = uw;
          continue;
        }
      }
      for (const ch of unit) {
        const cw = estimateTextWidth(ch, size);
        if (line && w + cw > limit) flush();
        line += ch;
        w += cw;
      }
    }
    if (line || lines.length === before) lines.push(line.replace(/\s+$/, ""));
  }
  return lines.length ? lines : [""];
}

/** A number written with at most two decimals, for coordinates. */
export const num = (n: number) => String(Math.round(n * 100) / 100);
