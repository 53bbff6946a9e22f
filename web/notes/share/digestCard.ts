// The digest card: a 1080 × 1440 card of a quote in blue (chosen words in ink) and the reader's reflection.
import { CARD_FONT_STACKS, cardFontPair } from "./cardTables";
import { canvasToPng, createCanvasOf } from "./cardCanvas";
import { drawAligned } from "./cardFurniture";
import type { CardContext } from "./mixedText";

export interface DigestCardInput {
  quote: string;
  /** the reflection */
  note?: string;
  /** a phrase of the note to stand out */
  noteEmphasis?: string;
  /** words of the quote to stand out, separated by commas, "，", "、" or white space */
  highlight?: string;
  book?: string;
  font?: string;
}

export const DIGEST_COLOURS = { paper: "#FCFAF4", masthead: "#1B4F9C", quote: "#2E5C9A", ink: "#1A1A1A", rule: "#D9DEE8" } as const;

const KAI = `"Kaiti SC", "STKaiti", "KaiTi", "楷体", ${CARD_FONT_STACKS.serif}`;
const SONG = `"Source Han Serif SC", "Noto Serif CJK SC", "Songti SC", "SimSun", ${CARD_FONT_STACKS.serif}`;
const W = 1080;
const H = 1440;
const LEFT = 92;
const RIGHT = 988;
const HANGING = new Set(Array.from("。，、；：！？）」』”》〉,.!?;:"));
const NOTE_KEEP = new Set(Array.from("，。、；：！？）」』”》〉…—,.!?;:"));

/** Character indexes covered by non-overlapping occurrences (left to right) of any of the words. */
export function findOccurrences(text: string, words: string[]): Set<number> {
  const cs = Array.from(text ?? "");
  const out = new Set<number>();
  for (const word of words) {
    const w = Array.from(word);
    if (!w.length) continue;
    for (let i = 0; i + w.length <= cs.length; ) {
      if (w.every((c, k) => cs[i + k] === c)) {
        for (let k = 0; k < w.length; k++) out.add(i + k);
        i += w.length;
      } else i++;
    }
  }
  return out;
}

export const highlightWords = (highlight: string) => (highlight ?? "").split(/[,，、\s]+/).filter(Boolean);

/** The note broken to `maxW`: closing marks stay at a line's end; a short last line borrows up to 4 characters. */
export function layoutNoteLines(ctx: CardContext, text: string, maxW: number): string[][] {
  const lines: string[][] = [];
  let line: string[] = [];
  let w = 0;
  for (const c of Array.from((text ?? "").trim())) {
    if (c === "\n") {
      lines.push(line);
      [line, w] = [[], 0];
      continue;
    }
    const cw = ctx.measureText(c).width;
    if (line.length && w + cw > maxW && !NOTE_KEEP.has(c)) {
      lines.push(line);
      [line, w] = [[], 0];
    }
    line.push(c);
    w += cw;
  }
  if (line.length) lines.push(line);
  const n = lines.length;
  if (n >= 2 && lines[n - 1].length < 4) {
    const prev = lines[n - 2];
    const last = lines[n - 1];
    if (prev.length - (4 - last.length) >= 8) {
      while (last.length < 4) last.unshift(prev.pop()!);
      // a closing mark may not begin the line it moved to
      while (NOTE_KEEP.has(last[0]) && prev.length > 8) last.unshift(prev.pop()!);
    }
  }
  return lines;
}

export async function renderDigestCard(input: DigestCardInput): Promise<Blob> {
  const C = DIGEST_COLOURS;
  const { canvas, ctx } = createCanvasOf(W, H);
  const meta = cardFontPair(input.font ?? "serif").meta;
  ctx.fillStyle = C.paper;
  ctx.fillRect(0, 0, W, H);

  let word = 84;
  let kai = 112;
  const mastWidth = () => {
    ctx.font = `900 ${word}px ${meta}`;
    const a = ctx.measureText("QUILLMAR").width;
    ctx.font = `700 ${kai}px ${KAI}`;
    return a + 16 + ctx.measureText("文摘").width;
  };
  while (mastWidth() > 896 && word > 60) {
    word -= 4;
    kai -= 4;
  }
  ctx.fillStyle = C.masthead;
  ctx.font = `900 ${word}px ${meta}`;
  ctx.fillText("QUILLMAR", LEFT, 210);
  const after = LEFT + ctx.measureText("QUILLMAR").width + 16;
  ctx.font = `700 ${kai}px ${KAI}`;
  ctx.fillText("文摘", after, 210);
  ctx.fillRect(LEFT, 246, 896, 7);
  ctx.fillRect(LEFT, 262, 896, 3);

  ctx.font = `700 48px ${SONG}`;
  const quote = Array.from((input.quote ?? "").trim());
  const inked = findOccurrences(quote.join(""), highlightWords(input.highlight ?? ""));
  let x = LEFT;
  let y = 400;
  quote.forEach((c, i) => {
    const cw = ctx.measureText(c).width;
    if (x > LEFT && x + cw > RIGHT && !HANGING.has(c)) {
      x = LEFT;
      y += 82;
    }
    ctx.fillStyle = inked.has(i) ? C.ink : C.quote;
    ctx.fillText(c, x, y);
    x += cw;
  });
  const ruleY = Math.min(y + 40, 1110);
  ctx.fillStyle = C.rule;
  ctx.fillRect(LEFT, ruleY, 896, 2);

  ctx.font = `400 34px ${SONG}`;
  const note = (input.note ?? "").trim();
  const noteLines = layoutNoteLines(ctx, note, 896);
  const emphasis = (input.noteEmphasis ?? "").trim();
  const stressed = findOccurrences(noteLines.map((l) => l.join("")).join(""), emphasis ? [emphasis] : []);
  let at = 0;
  noteLines.forEach((l, k) => {
    let lx = LEFT;
    const ly = ruleY + 110 + k * 60;
    // run by run: characters of one colour together
    for (let i = 0; i < l.length; ) {
      const blue = stressed.has(at + i);
      let j = i;
      while (j < l.length && stressed.has(at + j) === blue) j++;
      const run = l.slice(i, j).join("");
      ctx.fillStyle = blue ? C.quote : C.ink;
      ctx.fillText(run, lx, ly);
      lx += ctx.measureText(run).width;
      i = j;
    }
    at += l.length;
  });

  ctx.fillStyle = C.masthead;
  ctx.font = `500 30px ${KAI}`;
  const book = (input.book ?? "").trim();
  drawAligned(ctx, book ? `—— ${book} ｜ QUILLMAR 读书笔记` : "—— QUILLMAR 读书笔记", RIGHT, 1352, "right");
  return canvasToPng(canvas);
}
