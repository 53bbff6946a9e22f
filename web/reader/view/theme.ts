// The reader's effective theme, the layout options it hands to documents, and the window colour entries.
import { isDarkTheme, LAYOUT_DEFAULTS, pdfDarkFor, themeOf, type LayoutOptions } from "../../formats";
import type { ReaderSettings } from "../../store/records";

export interface EffectiveTheme {
  theme: string;
  bg: string;
  dark: boolean;
}

export function effectiveTheme(settings: Pick<ReaderSettings, "readerTheme" | "theme" | "readerBg">, focus: boolean): EffectiveTheme {
  if (focus) return { theme: "eink", bg: "eink", dark: false };
  const theme = settings.readerTheme || settings.theme || "paper";
  return { theme, bg: settings.readerBg || "black", dark: isDarkTheme(theme) };
}

/** `pagesRepaint`: the book's pages are images that dark mode repaints (PDFs); for other books the dark
 *  mode stays off, so that a theme change only repaints them and never lays them out again. */
export function layoutOptions(settings: ReaderSettings, theme: string, pagesRepaint = true): LayoutOptions {
  const pdfDark = pagesRepaint && pdfDarkFor(settings.pdfDarkMode, theme);
  return {
    fontSize: settings.fontSize,
    lineHeight: settings.lineHeight,
    paraSpacing: settings.paraSpacing,
    fontFamily: settings.fontFamily,
    margin: settings.margin,
    firstIndentEm: settings.layoutPreset === "modern" ? 0 : LAYOUT_DEFAULTS.firstIndentEm,
    theme,
    pdfDark,
  };
}

/** The window colour while a book is open: the page's own background. */
export const themeColor = (theme: string): string => themeOf(theme).bg;

function setMeta(name: string, content: string): void {
  let el = document.querySelector<HTMLMetaElement>(`meta[name="${name}"]`);
  if (!el) {
    el = document.createElement("meta");
    el.name = name;
    document.head.appendChild(el);
  }
  el.content = content;
}

/** The window's colour entries follow the reader's theme while a book is open. */
export function applyThemeMeta(t: EffectiveTheme): void {
  setMeta("theme-color", themeColor(t.theme));
  setMeta("apple-mobile-web-app-status-bar-style", t.dark ? "white" : "black-translucent");
}

export function resetThemeMeta(): void {
  setMeta("theme-color", "#f5f5f7");
  setMeta("apple-mobile-web-app-status-bar-style", "black-translucent");
}
