// Laid-out pages: what the paginator produces and the painter, hit testing and rectangles read.

/** A laid-out line: read-only but for its baseline, which refitting a page moves. */
export interface LayoutLine {
  readonly text: string;
  /** Offset of `text` in the block's text (UTF-16 units). */
  readonly start: number;
  readonly block: number;
  /** Left edge of the first character. */
  readonly x: number;
  /** Baseline. */
  y: number;
  readonly size: number;
  readonly weight: 400 | 700;
  readonly dim: boolean;
  /** Extra space after every character, justifying the line (0 when ragged). */
  readonly spacing: number;
  readonly hasGlue: boolean;
  readonly hyphens?: readonly number[];
  readonly btype: "h1" | "h2" | "h3" | "quote" | "p";
  readonly firstInBlock: boolean;
  readonly lastInBlock: boolean;
}

export interface LayoutImage {
  image: CanvasImageSource | null;
  x: number;
  y: number;
  w: number;
  h: number;
  alt: string;
  block: number;
}

export interface PageLayout {
  lines: LayoutLine[];
  images: LayoutImage[];
  header?: string;
  headerY?: number;
  headerRightX?: number;
  chromeSize?: number;
}

export interface PaginateOptions {
  w: number;
  h: number;
  fontSize: number;
  lineHeight: number;
  fontFamily: string;
  /** Page margin on all four sides. */
  paddingX: number;
  paraSpacing?: number;
  firstIndentEm?: number;
  bookTitle?: string;
  /** Stop after the block during which this many pages have closed (a partial layout). */
  untilPage?: number;
  /** Lay out from this block on (a provisional layout around a reader's place); earlier blocks are left out. */
  fromBlock?: number;
  /** `untilPage` counts the pages from the one where this block begins (default: from the first page). */
  countFromBlock?: number;
}

export interface PaintOptions {
  w: number;
  h: number;
  theme: string;
  fontFamily: string;
  dpr: number;
  pageNo?: number;
  total?: number;
}

export interface PaginateResult {
  pages: PageLayout[];
  blockStartPage: number[];
}

export const HEADING_SCALE = { h1: 1.7, h2: 1.4, h3: 1.2 } as const;

export const isHeading = (t: string): t is "h1" | "h2" | "h3" => t === "h1" || t === "h2" || t === "h3";

export const fontString = (weight: number, size: number, family: string) => `${weight} ${size}px ${family}`;

/** Page geometry derived from the options. */
export interface PageGeometry {
  pad: number;
  cw: number;
  depth: number;
  chrome: boolean;
  cs: number;
  top: number;
  bottom: number;
  fontSize: number;
  lineHeight: number;
  paraSpacing: number;
  firstIndentEm: number;
  family: string;
}

export function pageGeometry(o: PaginateOptions): PageGeometry {
  const pad = o.paddingX;
  const chrome = o.w >= 200 && o.h >= 300;
  const cs = Math.max(10, 0.72 * o.fontSize);
  const top = pad + (chrome ? 2 * cs : 0);
  return {
    pad,
    cw: Math.max(40, o.w - 2 * pad),
    depth: Math.max(1, Math.min(3, Math.floor(pad / Math.max(1, 0.9 * o.fontSize)))),
    chrome,
    cs,
    top,
    bottom: Math.max(top, o.h - pad),
    fontSize: o.fontSize,
    lineHeight: o.lineHeight,
    paraSpacing: o.paraSpacing ?? 0.6,
    firstIndentEm: o.firstIndentEm ?? 2,
    family: o.fontFamily,
  };
}

export interface BlockSpacing {
  readonly before: number;
  readonly after: number;
}

/** The spacings of a geometry, made once (layout asks for them line after line). */
const spacings = new WeakMap<PageGeometry, { heading: BlockSpacing; body: BlockSpacing }>();

/** Space before a block's first line and after its last, from the body font size. */
export function blockSpacing(btype: string, g: PageGeometry): BlockSpacing {
  let s = spacings.get(g);
  if (!s) {
    s = {
      heading: { before: g.fontSize * g.lineHeight * 0.6, after: 0.4 * g.fontSize },
      body: { before: (g.fontSize * g.paraSpacing * 2) / 3, after: (g.fontSize * g.paraSpacing) / 3 },
    };
    spacings.set(g, s);
  }
  return isHeading(btype) ? s.heading : s.body;
}
