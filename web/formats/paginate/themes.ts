// Reader colour themes: page background, text, dimmed text (quotes, running head, page number), the frame
// drawn around images, and whether the page is dark. The one table every part of the page reads: the page
// painter, the window's colour entry and the PDF dark-mode default.
export interface ReaderTheme {
  bg: string;
  fg: string;
  dim: string;
  rule: string;
  dark: boolean;
}

export const READER_THEMES: Readonly<Record<string, ReaderTheme>> = Object.freeze({
  paper: { bg: "#efe7d6", fg: "#3a2f20", dim: "#8a7c66", rule: "#d8c9ad", dark: false },
  white: { bg: "#ffffff", fg: "#202020", dim: "#888888", rule: "#e3e3e3", dark: false },
  sepia: { bg: "#f0e2c4", fg: "#4a3a22", dim: "#9a875c", rule: "#dcc89c", dark: false },
  night: { bg: "#17191c", fg: "#c0c0c0", dim: "#6b7280", rule: "#2a2d31", dark: true },
  default: { bg: "#000000", fg: "#ffffff", dim: "#9a9a9a", rule: "#2a2a2a", dark: true },
  parchment: { bg: "#f5f5dc", fg: "#333333", dim: "#8a8a6a", rule: "#d8d8b8", dark: false },
  beansGreen: { bg: "#c7edcc", fg: "#2f4f4f", dim: "#6a8a7a", rule: "#a8d0b0", dark: false },
  midnight: { bg: "#1a1b26", fg: "#c0caf5", dim: "#6b7099", rule: "#2a2c3e", dark: true },
  eink: { bg: "#ebebe6", fg: "#2c2c2c", dim: "#8a8a86", rule: "#d0d0cb", dark: false },
});

export type ReaderThemeName = keyof typeof READER_THEMES;

export function themeOf(name: string | undefined): ReaderTheme {
  return (name && Object.hasOwn(READER_THEMES, name) ? READER_THEMES[name] : undefined) ?? READER_THEMES.paper;
}

/** Unknown names read as paper, so they are light. */
export const isDarkTheme = (name: string | undefined): boolean => themeOf(name).dark;
