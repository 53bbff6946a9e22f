// Node text: a table-free width estimate and greedy wrapping, so a layout never asks the display.

const WIDE_RANGES: [number, number][] = [
  [0x1100, 0x115f],
  [0x2e80, 0x303e],
  [0x3041, 0x33ff],
  [0x3400, 0x4dbf],
  [0x4e00, 0x9fff],
  [0xa000, 0xa4cf],
  [0xac00, 0xd7a3],
  [0xf900, 0xfaff],
  [0xfe30, 0xfe4f],
  [0xff00, 0xff60],
  [0xffe0, 0xffe6],
];

const NARROW = new Set(["i", "I", "l", "j", "t", ".", ",", ":", ";", "!", "'", "|", "`"]);

export function isWideChar(ch: string): boolean {
  const cp = ch.codePointAt(0) ?? 0;
  return WIDE_RANGES.some(([lo, hi]) => cp >= lo && cp <= hi);
}

function charEms(ch: string): number {
  if (isWideChar(ch)) return 1;
  if (ch === " ") return 0.32;
  if (NARROW.has(ch)) return 0.28;
  if (/^[A-Z0-9]$/.test(ch)) return 0.62;
  return 0.53;
}

export function measureMindMapText(text: string, fontSize: number): number {
  let ems = 0;
  for (const ch of text) ems += charEms(ch);
  return ems * fontSize;
}

/** Wide characters and spaces stand alone; every run of other characters is one token. */
function tokens(part: string): string[] {
  const out: string[] = [];
  let run = "";
  for (const ch of part) {
    if (ch === " " || isWideChar(ch)) {
      if (run) out.push(run);
      run = "";
      out.push(ch);
    } else run += ch;
  }
  if (run) out.push(run);
  return out;
}

const closeLine = (line: string) => line.replace(/[ \t]+$/, "");

/** Lines of at most maxWidth; a token wider than that stands alone on its line, never split. */
export function wrapNodeText(text: string, maxWidth: number, fontSize: number): string[] {
  if (text === "") return [""];
  const lines: string[] = [];
  for (const part of text.split(/\r?\n/)) {
    let line = "";
    let width = 0;
    for (const token of tokens(part)) {
      const w = measureMindMapText(token, fontSize);
      if (line !== "" && width + w > maxWidth) {
        lines.push(closeLine(line));
        line = "";
        width = 0;
      }
      if (line === "" && token === " ") continue;
      line += token;
      width += w;
    }
    lines.push(closeLine(line));
  }
  return lines;
}
