// The block paginator: places the lines of every block on pages for one page box and type settings,
// as a job that gives control back before every 4th block and every 32nd line so it can run in slices.
import { approximateContext } from "../linebreak/approx";
import { breakLines, isLongText, streamLines, type BrokenLine } from "../linebreak/breakLines";
import { measurerFor, setFont, type MeasureContext } from "../linebreak/measure";
import { segmentTogether } from "../linebreak/segment";
import { ELLIPSIS } from "../messages";
import { newContext2d } from "../platform";
import type { BookBlock } from "../types";
import { balancePages, refitAll } from "./fit";
import {
  HEADING_SCALE,
  blockSpacing,
  fontString,
  isHeading,
  pageGeometry,
  type LayoutLine,
  type PageGeometry,
  type PageLayout,
  type PaginateOptions,
  type PaginateResult,
} from "./layout";

export interface PaginateJob {
  /**
   * Advances the layout; at every yield point asks `shouldYield` and returns null when it says so.
   * Returns the result once the job is done (and on every later call).
   */
  run(shouldYield?: () => boolean): PaginateResult | null;
  readonly done: boolean;
  /** Pages closed so far. */
  readonly pagesClosed: number;
}

export function paginateBlocks(blocks: readonly BookBlock[], options: PaginateOptions): PaginateJob {
  const state = { pages: 0 };
  const gen = layout(blocks, options, state);
  let result: PaginateResult | null = null;
  return {
    run(shouldYield = () => false) {
      while (!result) {
        const step = gen.next();
        if (step.done) result = step.value;
        else if (shouldYield()) return null;
      }
      return result;
    },
    get done() {
      return result !== null;
    },
    get pagesClosed() {
      return state.pages;
    },
  };
}

export function paginateAll(blocks: readonly BookBlock[], options: PaginateOptions): PaginateResult {
  return paginateBlocks(blocks, options).run()!;
}

/** The running head fitted into `maxW`: the longest prefix P with P + "…" fitting, shortened by one more. */
export function fitHeader(text: string, maxW: number, measure: (s: string) => number): string {
  if (measure(text) <= maxW) return text;
  let lo = 0;
  let hi = text.length;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (measure(text.slice(0, mid) + ELLIPSIS) <= maxW) lo = mid;
    else hi = mid - 1;
  }
  return lo >= 2 ? text.slice(0, lo - 1) + ELLIPSIS : ELLIPSIS;
}

function* layout(
  blocks: readonly BookBlock[],
  o: PaginateOptions,
  state: { pages: number },
): Generator<number, PaginateResult> {
  const g = pageGeometry(o);
  const ctx: MeasureContext = newContext2d() ?? approximateContext();
  const pages: PageLayout[] = [];
  const chromeFont = fontString(400, g.cs, g.family);
  const headMeasure = measurerFor(ctx, chromeFont);
  const headers = new Map<string, string>();
  const styleOf = blockStyles(g);
  let page: PageLayout = { lines: [], images: [] };
  let cursor = g.top;
  let head = "";
  const holds = () => page.lines.length > 0 || page.images.length > 0;
  const close = () => {
    if (holds()) {
      if (g.chrome) {
        const text = head || o.bookTitle || "";
        if (text) {
          let fitted = headers.get(text);
          if (fitted === undefined) headers.set(text, (fitted = fitHeader(text, Math.max(60, g.cw - 64), headMeasure)));
          page.header = fitted;
        }
        page.headerY = g.pad + 1.15 * g.cs;
        page.headerRightX = g.pad + g.cw;
        page.chromeSize = g.cs;
      }
      pages.push(page);
      state.pages = pages.length;
    }
    page = { lines: [], images: [] };
    cursor = g.top;
  };

  let stopped = false;
  const from = Math.max(0, Math.min(blocks.length, o.fromBlock ?? 0));
  const countFrom = o.countFromBlock ?? from;
  // pages closed before the page where block `countFrom` begins (unknown until it is reached)
  let base = countFrom <= from ? 0 : Infinity;
  const reached = () => !!o.untilPage && pages.length - base >= o.untilPage;
  let announced = from;
  for (let i = from; i < blocks.length && !stopped; i++) {
    if (i > from && (i - from) % 4 === 0) yield pages.length;
    if (i === countFrom && base === Infinity) base = pages.length;
    if (i >= announced) announced = segmentAhead(blocks, i);
    const b = blocks[i];
    if (b.type === "img") {
      const ratio = b.ratio > 0 && Number.isFinite(b.ratio) ? b.ratio : 1;
      let w = g.cw;
      let h = g.cw * ratio;
      if (h > g.bottom - g.top) {
        h = g.bottom - g.top;
        w = h / ratio;
      }
      // Never past the bottom: an image taller than the space left begins the next page.
      if (h > g.bottom - cursor) close();
      page.images.push({ image: b.image, x: g.pad + (g.cw - w) / 2, y: cursor, w, h, alt: b.alt, block: i });
      cursor += h + g.fontSize;
    } else {
      // A partial layout may stop inside a very long block (a book that is one paragraph).
      const stopsInside = !!o.untilPage && isLongText(b.text);
      const style = styleOf(b.type);
      setFont(ctx, style.font);
      const broken = isLongText(b.text)
        ? streamLines(ctx, b.text, g.cw - style.left, style.indent, style.size, g.depth)
        : breakLines(ctx, b.text, g.cw - style.left, style.indent, style.size, g.depth);
      // a block's lines come from an array, or one by one from a long block's stream (one ahead: the last is marked)
      const all = Array.isArray(broken) ? (broken as readonly BrokenLine[]) : null;
      const stream = all ? null : (broken as Iterable<BrokenLine>)[Symbol.iterator]();
      let ahead = stream?.next();
      for (let n = 0; all ? n < all.length : !ahead!.done; n++) {
        // lines in batches of 32 between yields
        if (n > 0 && n % 32 === 0) yield pages.length;
        let bl: BrokenLine;
        if (all) bl = all[n];
        else {
          bl = ahead!.value as BrokenLine;
          ahead = stream!.next();
        }
        const line = layoutLine(bl, n, all ? n === all.length - 1 : !!ahead!.done, i, style, g);
        if (line.firstInBlock) {
          const { before } = blockSpacing(b.type, g);
          if (cursor + before + line.size * g.lineHeight > g.bottom && holds()) close();
          cursor += before;
          if (isHeading(b.type)) head = b.text.trim();
        }
        if (cursor + line.size * g.lineHeight > g.bottom && holds()) close();
        line.y = cursor + line.size;
        page.lines.push(line);
        cursor += line.size * g.lineHeight;
        if (stopsInside && reached()) {
          stopped = true;
          break;
        }
      }
      if (stopped) break;
      if (b.text) cursor += blockSpacing(b.type, g).after;
      else {
        // An empty block still takes its spacing (and may begin a page), like any other block.
        const { before, after } = blockSpacing(b.type, g);
        if (cursor + before + g.fontSize * g.lineHeight > g.bottom && holds()) close();
        cursor += before + after;
        if (isHeading(b.type)) head = b.text.trim();
      }
    }
    if (reached()) break;
  }
  close();

  yield* withProgress(balancePages(pages, g), pages);
  yield* withProgress(refitAll(pages, g), pages);

  const blockStartPage = new Array<number>(blocks.length).fill(-1);
  for (let n = 0; n < pages.length; n++) {
    // a whole book's pages are many: this pass yields like the others
    if (n % 256 === 255) yield pages.length;
    const p = pages[n];
    for (const l of p.lines) if (blockStartPage[l.block] < 0) blockStartPage[l.block] = n;
    for (const im of p.images) if (blockStartPage[im.block] < 0) blockStartPage[im.block] = n;
  }
  const last = Math.max(0, pages.length - 1);
  for (let i = 0; i < blockStartPage.length; i++) if (blockStartPage[i] < 0) blockStartPage[i] = last;
  state.pages = pages.length;
  return { pages, blockStartPage };
}

/** Texts announced to the word segmenter at a time (it may take fewer), and blocks looked at for them. */
const AHEAD_TEXTS = 64;
const AHEAD_BLOCKS = 256;

/** Announces the texts of the blocks from `i` on to the word segmenter; returns the block after the last it took. */
function segmentAhead(blocks: readonly BookBlock[], i: number): number {
  const texts: string[] = [];
  const at: number[] = [];
  const end = Math.min(blocks.length, i + AHEAD_BLOCKS);
  for (let j = i; j < end && texts.length < AHEAD_TEXTS; j++) {
    const b = blocks[j];
    if (b.type !== "img" && b.text && !isLongText(b.text)) {
      texts.push(b.text);
      at.push(j);
    }
  }
  return texts.length ? at[segmentTogether(texts) - 1] + 1 : end;
}

function* withProgress(inner: Generator<void, void>, pages: PageLayout[]): Generator<number, void> {
  for (let s = inner.next(); !s.done; s = inner.next()) yield pages.length;
}

/** How a block's lines are set: their font and size, and where they begin. Shared by the blocks of a type. */
interface BlockStyle {
  btype: LayoutLine["btype"];
  heading: boolean;
  size: number;
  weight: 400 | 700;
  /** The left inset of every line, and the first line's indent after it. */
  left: number;
  indent: number;
  /** The left edge of every line but the first, and of the first. */
  x: number;
  xFirst: number;
  font: string;
}

/** The styles of one layout's block types, made once each. */
function blockStyles(g: PageGeometry): (btype: LayoutLine["btype"]) => BlockStyle {
  const made = new Map<LayoutLine["btype"], BlockStyle>();
  return (btype) => {
    let s = made.get(btype);
    if (!s) made.set(btype, (s = blockStyle(btype, g)));
    return s;
  };
}

function blockStyle(btype: LayoutLine["btype"], g: PageGeometry): BlockStyle {
  const heading = isHeading(btype);
  const size = heading ? g.fontSize * HEADING_SCALE[btype] : g.fontSize;
  const weight = heading ? 700 : 400;
  const left = btype === "quote" ? 1.1 * g.fontSize : 0;
  const indent = btype === "p" ? g.fontSize * g.firstIndentEm : 0;
  return { btype, heading, size, weight, left, indent, x: g.pad + left, xFirst: g.pad + left + indent, font: fontString(weight, size, g.family) };
}

const FIRST = 1;
const LAST = 2;

/**
 * A placed line: its broken line (shared with the line-break cache) and its block's style, which hold
 * what it shows, with its block, place and justification. A whole book's layout holds hundreds of
 * thousands of these, so a line keeps no copy of what it can read from the two.
 */
class PlacedLine implements LayoutLine {
  y = 0;
  constructor(
    private readonly broken: BrokenLine,
    private readonly style: BlockStyle,
    readonly block: number,
    readonly spacing: number,
    private readonly ends: number,
  ) {}
  get text() {
    return this.broken.text;
  }
  get start() {
    return this.broken.start;
  }
  get hyphens() {
    return this.broken.hyphens;
  }
  get hasGlue() {
    return this.broken.glue;
  }
  get size() {
    return this.style.size;
  }
  get weight() {
    return this.style.weight;
  }
  get dim() {
    return this.style.btype === "quote";
  }
  get btype() {
    return this.style.btype;
  }
  get x() {
    return this.ends & FIRST ? this.style.xFirst : this.style.x;
  }
  get firstInBlock() {
    return (this.ends & FIRST) !== 0;
  }
  get lastInBlock() {
    return (this.ends & LAST) !== 0;
  }
}

/** The laid-out line of a block's `n`-th broken line (its baseline is set when it is placed). */
function layoutLine(bl: BrokenLine, n: number, last: boolean, block: number, s: BlockStyle, g: PageGeometry): LayoutLine {
  let spacing = 0;
  if (!s.heading && !last && bl.chars > 1) {
    const avail = g.cw - s.left - (n === 0 ? s.indent : 0);
    const extra = (avail - bl.width) / (bl.chars - 1);
    if (extra > 0.3 && extra <= 0.5 * s.size) spacing = extra;
  }
  return new PlacedLine(bl, s, block, spacing, (n === 0 ? FIRST : 0) | (last ? LAST : 0));
}
