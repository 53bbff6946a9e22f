// Refitting laid-out pages after lines moved between them: the widow/orphan pass and the fit pass.
// A page's lines and images are set again from the top of the text area in block order, so lines carried
// onto a page that holds an image stay clear of it; what passes the bottom overflows to the next page.
import { blockSpacing, isHeading, type LayoutImage, type LayoutLine, type PageGeometry, type PageLayout } from "./layout";

type Item = { line: LayoutLine } | { image: LayoutImage };

function itemsOf(page: PageLayout): Item[] {
  const out: Item[] = [];
  let li = 0;
  let ii = 0;
  while (li < page.lines.length || ii < page.images.length) {
    if (ii >= page.images.length || (li < page.lines.length && page.lines[li].block < page.images[ii].block))
      out.push({ line: page.lines[li++] });
    else out.push({ image: page.images[ii++] });
  }
  return out;
}

/** Lines and images carried on to the next page, in block order within each kind. */
type Carried = { lines: LayoutLine[]; images: LayoutImage[] };

/** What no longer fits a page; null when everything fits. */
type Overflow = Carried | null;

/**
 * Sets `line` at `cursor` (with its block's spacing) when it fits above the bottom or `always`; returns the
 * cursor after it, or NaN when it does not fit.
 */
function placeLine(line: LayoutLine, cursor: number, g: PageGeometry, always: boolean): number {
  const sp = blockSpacing(line.btype, g);
  const box = line.size * g.lineHeight;
  const at = cursor + (line.firstInBlock ? sp.before : 0);
  if (!always && at + box > g.bottom) return Number.NaN;
  line.y = at + line.size;
  return at + box + (line.lastInBlock ? sp.after : 0);
}

/** Sets the page again from the top; returns what no longer fits (the first item always stays). */
export function fitPage(page: PageLayout, g: PageGeometry): Overflow {
  if (!page.images.length) return fitLines(page, g);
  const items = itemsOf(page);
  let overflow: Carried | null = null;
  const lines: LayoutLine[] = [];
  const images: LayoutImage[] = [];
  let cursor = g.top;
  for (let k = 0; k < items.length; k++) {
    const it = items[k];
    if (!overflow) {
      if ("image" in it) {
        if (k === 0 || cursor + it.image.h <= g.bottom) {
          it.image.y = cursor;
          cursor += it.image.h + g.fontSize;
          images.push(it.image);
          continue;
        }
      } else {
        const next = placeLine(it.line, cursor, g, k === 0);
        if (!Number.isNaN(next)) {
          cursor = next;
          lines.push(it.line);
          continue;
        }
      }
      overflow = { lines: [], images: [] };
    }
    if ("image" in it) overflow.images.push(it.image);
    else overflow.lines.push(it.line);
  }
  page.lines = lines;
  page.images = images;
  return overflow;
}

/** `fitPage` for a page of lines only (most pages): the lines set in place, those past the bottom cut off. */
function fitLines(page: PageLayout, g: PageGeometry): Overflow {
  const lines = page.lines;
  let cursor = g.top;
  for (let k = 0; k < lines.length; k++) {
    cursor = placeLine(lines[k], cursor, g, k === 0);
    // the page's own array keeps the lines that fit: a line carried on moves every page after it one line
    if (Number.isNaN(cursor)) return { lines: lines.splice(k), images: [] };
  }
  return null;
}

function prepend(page: PageLayout, overflow: Carried): void {
  if (overflow.lines.length) page.lines.unshift(...overflow.lines);
  if (overflow.images.length) page.images.unshift(...overflow.images);
}

/** Puts overflow at the front of page i+1, or on a new page at the end carrying page i's chrome. */
function carry(pages: PageLayout[], i: number, overflow: Overflow): void {
  if (!overflow) return;
  if (i + 1 < pages.length) {
    prepend(pages[i + 1], overflow);
    return;
  }
  const { header, headerY, headerRightX, chromeSize } = pages[i];
  const page: PageLayout = { lines: [], images: [] };
  if (chromeSize !== undefined) Object.assign(page, { headerY, headerRightX, chromeSize }, header ? { header } : {});
  prepend(page, overflow);
  pages.push(page);
}

const CHUNK = 64;

/** Widow and orphan control, at most 12 sweeps; yields every 64 pages so it can run in slices. */
export function* balancePages(pages: PageLayout[], g: PageGeometry): Generator<void, void> {
  for (let sweep = 0; sweep < 12; sweep++) {
    let movedAny = false;
    for (let i = 0; i + 1 < pages.length; i++) {
      if (i % CHUNK === CHUNK - 1) yield;
      const a = pages[i];
      const b = pages[i + 1];
      if (a.images.length || b.images.length || !a.lines.length || !b.lines.length) continue;
      let moved = false;
      const last = a.lines[a.lines.length - 1];
      const lastIsHeading = isHeading(last.btype);
      if (a.lines.length > 1 && ((last.firstInBlock && !last.lastInBlock && !lastIsHeading) || (lastIsHeading && last.lastInBlock))) {
        b.lines.unshift(a.lines.pop()!);
        moved = true;
      }
      const first = b.lines[0];
      if (first.lastInBlock && !first.firstInBlock && !isHeading(first.btype)) {
        a.lines.push(b.lines.shift()!);
        moved = true;
      }
      if (!moved) continue;
      movedAny = true;
      carry(pages, i, fitPage(a, g));
      carry(pages, i + 1, fitPage(b, g));
    }
    if (!movedAny) break;
  }
}

/** Refits every page in order, carrying overflow forward, then drops pages left empty. */
export function* refitAll(pages: PageLayout[], g: PageGeometry): Generator<void, void> {
  for (let i = 0; i < pages.length; i++) {
    if (i % CHUNK === CHUNK - 1) yield;
    carry(pages, i, fitPage(pages[i], g));
  }
  for (let i = pages.length - 1; i >= 0; i--) if (!pages[i].lines.length && !pages[i].images.length) pages.splice(i, 1);
}
