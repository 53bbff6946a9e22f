// Page geometry of the reader: the stage box, the page boxes of the three page views, and which view shows.
// All sizes are CSS pixels; aspect is page width ÷ page height.
import { findFormat } from "../../formats/registry";
import type { ReaderSettings } from "../../store/records";

export type PageViewKind = "flip" | "spread" | "strip";

export interface Box {
  w: number;
  h: number;
}

export interface GeometryInput {
  format: string;
  /** PDF text mode: the reflowed PDF is shown. */
  textMode: boolean;
  stage: Box;
  settings: Pick<
    ReaderSettings,
    "fitMode" | "customScale" | "margin" | "doublePage" | "comicMode" | "comicDirection" | "pdfViewMode"
  >;
  mobile: boolean;
  /** window.innerWidth */
  innerWidth: number;
  landscape: boolean;
  /** PDF: the current page's aspect, when the document knows it. */
  pageAspect?: number | null;
  /** PDF and comics: the document's overall aspect, when it has one. */
  docAspect?: number | null;
}

export interface Geometry {
  /** Comics and PDF pages have a margin of their own around the page; text pages take the whole stage. */
  box: Box;
  /** Text page width. */
  cw: number;
  aspect: number;
  single: Box;
  spread: Box;
  stripWidth: number;
  view: PageViewKind;
  rtl: boolean;
}

export const MIN_SIDE = 160;
const DEFAULT_PAGE_ASPECT = 0.707;

const positive = (n: number | null | undefined): n is number => typeof n === "number" && Number.isFinite(n) && n > 0;

export function readerGeometry(g: GeometryInput): Geometry {
  const { settings: s } = g;
  // paged formats follow their own page settings: the comic modes or the PDF view modes
  const pageSettings = findFormat(g.format)?.pageSettings;
  const comic = pageSettings === "comic";
  const pdf = pageSettings === "pdf";
  const pagedImages = comic || (pdf && !g.textMode);
  let margin = Math.max(0, Number.isFinite(s.margin) ? s.margin : 0);
  if (g.mobile) margin = Math.min(margin, 12);
  const box: Box = pagedImages
    ? { w: Math.max(MIN_SIDE, g.stage.w - 2 * margin), h: Math.max(MIN_SIDE, g.stage.h - 2 * margin) }
    : { w: g.stage.w, h: g.stage.h };
  const cw = Math.min(box.w, box.h * 0.72, 820);
  let aspect: number;
  if (pdf && !g.textMode) aspect = positive(g.pageAspect) ? g.pageAspect : positive(g.docAspect) ? g.docAspect : DEFAULT_PAGE_ASPECT;
  else if (comic) aspect = positive(g.docAspect) ? g.docAspect : DEFAULT_PAGE_ASPECT;
  else aspect = cw / box.h;

  const custom = s.fitMode === "custom";
  const scale = Number.isFinite(s.customScale) && s.customScale > 0 ? s.customScale : 1;

  let singleW: number;
  if (s.fitMode === "width") singleW = box.w;
  else if (custom) singleW = Math.min(box.w, Math.min(box.w, box.h * aspect) * scale);
  else singleW = Math.min(box.w, box.h * aspect);
  const single = { w: singleW, h: singleW / aspect };

  let spread: Box;
  if (s.fitMode === "width") {
    const w = box.w / 2;
    spread = { w, h: comic || pdf ? w / aspect : box.h };
  } else if (custom) {
    const half = box.w / 2;
    const w = Math.min(half, Math.min(half, box.h * aspect) * scale);
    spread = { w, h: w / aspect };
  } else {
    const w = Math.max(MIN_SIDE, Math.min(box.w / 2, box.h * aspect, 460));
    spread = { w, h: w / aspect };
  }

  const stripWidth = Math.max(MIN_SIDE, box.w * (custom ? scale : 1));

  // Which page view shows. A PDF in text mode is read like any text book, so its two pages follow
  // "单双页" (`doublePage`), the choice its drawer shows, while the width test stays the PDF's own.
  let view: PageViewKind = "flip";
  if ((comic && s.comicMode === "strip") || (pdf && !g.textMode && s.pdfViewMode === "scroll")) view = "strip";
  else if (comic ? s.comicMode === "double" && !g.mobile && box.w >= 700
    : pdf ? (g.textMode ? s.doublePage : s.pdfViewMode === "double") && !g.mobile && box.w >= 700
    : s.doublePage && !g.mobile && g.innerWidth >= 700 && g.landscape) view = "spread";

  return { box, cw, aspect, single, spread, stripWidth, view, rtl: comic && s.comicDirection === "rtl" };
}

/** The last left page of a spread: page count − 1 − ((page count − 1) mod 2), or 0 for an empty book. */
export function lastEvenPage(pageCount: number): number {
  if (pageCount <= 0) return 0;
  const last = pageCount - 1;
  return last - (last % 2);
}

/** A spread always starts on an even page. */
export const spreadPage = (page: number): number => page - (page % 2);
