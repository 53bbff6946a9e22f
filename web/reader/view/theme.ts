// The reader's effective theme, the layout options it hands to documents, and the window colour entries.
import { pdfDarkFor, type LayoutOptions } from "../../formats";
import type { ReaderSettings } from "../../store/records";

export interface EffectiveTheme {
  theme: string;
  bg: string;
  dark: boolean;
}

const DARK_THEMES = new Set(["default", "midnight", "night"]);

export function effectiveTheme(settings: Pick<ReaderSettings, "readerTheme" | "theme" | "readerBg">, focus: boolean): EffectiveTheme {
  if (focus) return { theme: "eink", bg: "eink", dark: false };
  const theme = settings.readerTheme || settings.theme || "paper";
  return { theme, bg: settings.readerBg || "black", dark: DARK_THEMES.has(theme) };
}

export function layoutOptions(settings: ReaderSettings, theme: string): LayoutOptions {
  const pdfDark = pdfDarkFor(settings.pdfDarkMode, theme);
  return {
    fontSize: settings.fontSize,
    lineHeight: settings.lineHeight,
    paraSpacing: settings.paraSpacing,
    fontFamily: settings.fontFamily,
    margin: settings.margin,
    firstIndentEm: settings.layoutPreset === "modern" ? 0 : 2,
    theme,
    pdfDark,
  };
}

/** A key of everything in the options except the theme: a new key means a new layout. */
export function layoutKeyOf(o: LayoutOptions): string {
  return [o.fontSize, o.lineHeight, o.paraSpacing, o.fontFamily, o.margin, o.firstIndentEm, o.pdfDark].join("|");
}

const THEME_COLORS: Record<string, string> = {
  default: "#000000",
  parchment: "#f5f5dc",
  beansGreen: "#c7edcc",
  midnight: "#1a1b26",
  eink: "#ebebe6",
  paper: "#f5efe2",
  white: "#ffffff",
  sepia: "#e9dcc0",
  night: "#2b2926",
};

export const themeColor = (theme: string): string => THEME_COLORS[theme] ?? "#f5f5dc";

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
