// The one builder of layout keys. A layout is decided by the page box and every layout option but the
// theme (a theme change only repaints): the key joins those values with "|". A flow book keys its
// layouts by the page padding and running head it lays out with (the margin resolved, the book's title);
// the reader keys what it shows by the options as set (the margin as set, and PDF dark mode).
import { LAYOUT_DEFAULTS, type LayoutOptions } from "./types";

export interface LayoutKeyParts {
  /** The page box; absent for a key of the options alone. */
  w?: number;
  h?: number;
  options?: LayoutOptions;
  /** The page padding the margin resolved to (flow books); without it the margin as set is keyed. */
  padding?: number;
  /** The running head's title (flow books). */
  title?: string;
}

export function layoutKey({ w, h, options: o, padding, title }: LayoutKeyParts): string {
  const d = LAYOUT_DEFAULTS;
  const values: unknown[] = [
    w === undefined ? "" : Math.round(w),
    h === undefined ? "" : Math.round(h),
    o?.fontSize ?? d.fontSize,
    o?.lineHeight ?? d.lineHeight,
    o?.paraSpacing ?? d.paraSpacing,
    o?.firstIndentEm ?? d.firstIndentEm,
    o?.fontFamily ?? d.fontFamily,
  ];
  if (padding !== undefined) values.push(padding, title ?? "");
  else values.push(o?.margin ?? "", o?.pdfDark ?? "");
  return values.join("|");
}
