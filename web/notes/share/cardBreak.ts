// Line breaking of card texts, tuned for Chinese: a plain character wrap, a greedy breaker that scores
// candidate breaks (clause ends, particles, words kept whole) and applies kinsoku, and a minimum-cost
// breaker over the platform's word segments. All measure with the context's current font, Latin runs
// as `drawMixedText` sets them.
import { platform } from "../../formats";
import { NO_BREAK_AFTER, NO_BREAK_BEFORE, NO_BREAK_WORDS, NO_LINE_END, NO_LINE_START, PARTICLE_CHARS, STRONG_BREAK_AFTER } from "./breakSets";
import { charAdvances, type CardContext } from "./mixedText";

const isSpace = (c: string | undefined) => c !== undefined && /\s/.test(c);
const isIdeograph = (c: string | undefined) => c !== undefined && /[\u4e00-\u9fa5]/.test(c);
const isLatinOrDigit = (c: string | undefined) => c !== undefined && /[A-Za-z0-9]/.test(c);
const sum = (a: number[], from: number, to: number) => {
  let w = 0;
  for (let i = from; i < to; i++) w += a[i];
  return w;
};

/** Per paragraph: characters while they fit; one that does not starts the next line. */
export function wrapByChars(ctx: CardContext, text: string, maxW: number): string[] {
  const lines: string[] = [];
  for (const para of (text ?? "").split("\n")) {
    const cs = Array.from(para);
    const adv = charAdvances(ctx, para);
    let line = "";
    let w = 0;
    cs.forEach((c, i) => {
      if (line && w + adv[i] > maxW) {
        lines.push(line);
        line = "";
        w = 0;
      }
      line += c;
      w += adv[i];
    });
    lines.push(line);
  }
  return lines;
}

// ---- greedy ----

function pickBreakPoint(cs: string[], f: number, p: number): number {
  const lo = Math.max(f + 1, p - 4);
  let best = p;
  let bestScore = -Infinity;
  for (let o = lo; o <= p; o++) {
    const c = cs[o - 1];
    const u = cs[o];
    let s = 0;
    if (STRONG_BREAK_AFTER.has(c)) s += 100;
    if (isSpace(c)) s += 90;
    if (isSpace(u)) s -= 40;
    if (u !== undefined && NO_BREAK_WORDS.has(c + u)) s -= 80;
    if (u !== undefined && cs[o + 1] !== undefined && NO_BREAK_WORDS.has(c + u + cs[o + 1])) s -= 80;
    if (PARTICLE_CHARS.has(c)) s += 25;
    if (u !== undefined && NO_LINE_START.has(u)) s -= 200;
    if (NO_BREAK_AFTER.has(c)) s -= 120;
    if (u !== undefined && NO_BREAK_BEFORE.has(u)) s -= 100;
    s += 0.1 * (o - lo);
    if (s >= bestScore) {
      bestScore = s;
      best = o;
    }
  }
  return best;
}

function greedyParagraph(cs: string[], adv: number[], maxW: number, clauseFirst: boolean): string[] {
  const n = cs.length;
  const lines: string[] = [];
  let f = 0;
  while (f < n) {
    let p = f;
    let w = 0;
    while (p < n && w + adv[p] <= maxW) w += adv[p++];
    if (p >= n) {
      lines.push(cs.slice(f).join(""));
      break;
    }
    if (p === f) p = f + 1; // a character wider than the line
    let brk = -1;
    const floor = f + Math.max(2, Math.floor((p - f) * 0.55));
    for (let i = p - 1; i >= floor; i--)
      if (STRONG_BREAK_AFTER.has(cs[i])) {
        brk = i + 1;
        break;
      }
    const strong = brk;
    if (brk < 0) brk = pickBreakPoint(cs, f, p);
    if (clauseFirst && strong >= 0 && strong - f >= 6)
      for (let q = strong - 2; q >= Math.max(f + 3, strong - 4); q--) {
        const a = cs[q - 1];
        const b = cs[q];
        if (isIdeograph(a) && isIdeograph(b) && !NO_BREAK_WORDS.has(a + b) && !NO_LINE_END.has(b) && sum(adv, f, q) >= 0.55 * maxW) {
          brk = q;
          break;
        }
      }
    while (brk - f > 2 && NO_LINE_END.has(cs[brk - 1])) brk--;
    while (brk - f > 1 && isSpace(cs[brk - 1])) brk--;
    while (brk < n && (NO_LINE_START.has(cs[brk]) || isSpace(cs[brk]))) brk++;
    if (brk <= f) brk = f + 1;
    const piece = cs.slice(f, brk).join("").trim();
    if (lines.length && Array.from(piece).length === 1 && NO_LINE_START.has(piece)) lines[lines.length - 1] += piece;
    else if (piece) lines.push(piece);
    f = brk;
    while (f < n && isSpace(cs[f])) f++;
  }
  return lines.map((l) => l.trim());
}

/** Short last lines borrow characters from the line before, keeping the kinsoku rules. */
function rebalanceShortLines(ctx: CardContext, lines: string[], maxW: number): string[] {
  const width = (s: string) => charAdvances(ctx, s).reduce((a, b) => a + b, 0);
  const out = lines.map((l) => Array.from(l));
  const canMove = (prev: string[], line: string[]) => {
    if (prev.length < 4) return false;
    const c = prev[prev.length - 1];
    const after = prev[prev.length - 2];
    return !NO_LINE_START.has(c) && !isSpace(c) && !NO_LINE_END.has(after) && !isSpace(after) && width([c, ...line].join("")) <= maxW;
  };
  for (let i = out.length - 1; i >= 1; i--) {
    if (out[i].length > 3 || !canMove(out[i - 1], out[i])) continue;
    out[i].unshift(out[i - 1].pop()!);
    for (let k = 0; k < 3 && out[i].length < 5 && canMove(out[i - 1], out[i]); k++) out[i].unshift(out[i - 1].pop()!);
  }
  return out.map((l) => l.join(""));
}

/** The greedy breaker; `clauseFirst` prefers ending lines a few characters before a clause end. */
export function breakCardLinesGreedy(ctx: CardContext, text: string, maxW: number, clauseFirst = false): string[] {
  const out: string[] = [];
  for (const para of (text ?? "").split("\n")) {
    const cs = Array.from(para.trim());
    if (!cs.length) continue;
    out.push(...rebalanceShortLines(ctx, greedyParagraph(cs, charAdvances(ctx, cs.join("")), maxW, clauseFirst), maxW));
  }
  return out;
}

// ---- minimum cost ----

interface Segmentation {
  /** legal[k]: a break before character k is not inside a word */
  legal: boolean[];
  /** glue[k]: the cost of a line beginning at character k */
  glue: number[];
}

const segCache = new Map<string, Segmentation>();
const isCjkSingle = (s: string) => Array.from(s).length === 1 && /[\u3400-\u9fff]/.test(s);
const isCjkWord = (s: string) => Array.from(s).length >= 2 && /^[\u3400-\u9fff]+$/.test(s);

/** Word boundaries and glue of a text, from the platform's Chinese word segmenter (cached per text). */
export function segmentForBreaking(text: string): Segmentation {
  const hit = segCache.get(text);
  if (hit) return hit;
  const cs = Array.from(text);
  const legal = new Array<boolean>(cs.length + 1).fill(true);
  const glue = new Array<number>(cs.length + 1).fill(0);
  const segment = platform().segmentWords;
  if (segment) {
    // UTF-16 index → character index
    const at = new Map<number, number>();
    let u = 0;
    cs.forEach((c, i) => {
      at.set(u, i);
      u += c.length;
    });
    const segs: { text: string; start: number; len: number }[] = [];
    for (const s of segment(text)) segs.push({ text: s.segment, start: at.get(s.index) ?? 0, len: Array.from(s.segment).length });
    for (const s of segs) for (let k = s.start + 1; k < s.start + s.len; k++) legal[k] = false;
    for (let i = 0; i < segs.length; ) {
      if (!isCjkSingle(segs[i].text)) {
        i++;
        continue;
      }
      let j = i;
      while (j < segs.length && isCjkSingle(segs[j].text)) j++;
      for (let k = i; k < j; k++) if ((k - i) % 3 !== 0) glue[segs[k].start] = 150;
      if (i > 0 && isCjkWord(segs[i - 1].text) && !glue[segs[i].start]) glue[segs[i].start] = 110;
      i = j;
    }
  }
  if (segCache.size > 40) segCache.clear();
  const result = { legal, glue };
  segCache.set(text, result);
  return result;
}

const PUNCT_END = "，。；：！？、";

function allowedBreak(cs: string[], seg: Segmentation, k: number): boolean {
  const a = cs[k - 1];
  const b = cs[k];
  return (
    seg.legal[k] &&
    !isSpace(a) &&
    !isSpace(b) &&
    !NO_LINE_END.has(a) &&
    !NO_LINE_START.has(b) &&
    !NO_BREAK_AFTER.has(a) &&
    !NO_BREAK_BEFORE.has(b) &&
    !NO_BREAK_WORDS.has(a + b) &&
    !(isLatinOrDigit(a) && isLatinOrDigit(b)) &&
    a !== b &&
    b !== cs[k + 1]
  );
}

/** Lines of least total cost with the glue of their breaks; null when the text goes to the greedy breaker. */
export function optimalBreaks(ctx: CardContext, text: string, maxW: number): { lines: string[]; glue: number } | null {
  const t = (text ?? "").trim();
  const cs = Array.from(t);
  if (cs.length < 4 || cs.length > 140 || t.includes("\n")) return null;
  const seg = segmentForBreaking(t);
  const adv = charAdvances(ctx, t);
  const usable = maxW * 0.995;
  const n = cs.length;
  const cost = new Array<number>(n + 1).fill(Infinity);
  const from = new Array<number>(n + 1).fill(-1);
  cost[0] = 0;
  for (let i = 0; i < n; i++) {
    if (cost[i] === Infinity || (i > 0 && !allowedBreak(cs, seg, i))) continue;
    let w = 0;
    for (let j = i + 1; j <= n; j++) {
      w += adv[j - 1];
      if (w > usable) break;
      const last = j === n;
      if (!last && !allowedBreak(cs, seg, j)) continue;
      const slack = (usable - w) / usable;
      let c: number;
      if (last) c = slack * slack * 100 + (w < 0.45 * usable ? 60 : 0);
      else {
        c = PUNCT_END.includes(cs[j - 1]) ? slack * slack * 100 * 0.35 : slack * slack * 100 + 45;
        if (w < 0.5 * usable) c += 60;
      }
      if (i > 0) c += seg.glue[i];
      // on equal cost the later start (the shorter line) wins
      if (cost[i] + c <= cost[j]) {
        cost[j] = cost[i] + c;
        from[j] = i;
      }
    }
  }
  if (cost[n] === Infinity) return null;
  const bounds: number[] = [];
  for (let j = n; j > 0; j = from[j]) bounds.unshift(j);
  const lines: string[] = [];
  let glue = 0;
  let start = 0;
  for (const end of bounds) {
    if (start > 0) glue += seg.glue[start];
    lines.push(cs.slice(start, end).join("").trimEnd());
    start = end;
  }
  return { lines, glue };
}

/** The minimum-cost breaker (single paragraphs of 4 to 140 characters; others go to the greedy breaker). */
export function breakCardLinesOptimal(ctx: CardContext, text: string, maxW: number): string[] {
  if (!(text ?? "").trim()) return [];
  return optimalBreaks(ctx, text, maxW)?.lines ?? breakCardLinesGreedy(ctx, text, maxW);
}

/** The text when it fits; else shortened from its end with "…" appended. */
export function ellipsize(ctx: CardContext, text: string, maxW: number): string {
  const width = (s: string) => charAdvances(ctx, s).reduce((a, b) => a + b, 0);
  if (width(text) <= maxW) return text;
  const cs = Array.from(text);
  while (cs.length > 1 && width(cs.join("") + "…") > maxW) cs.pop();
  return cs.join("") + "…";
}
