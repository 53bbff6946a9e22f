export type FlipMode = "curl" | "slide" | "fade";
export type FitMode = "page" | "width" | "custom";

/** All reader preferences, one record shared by every book (the single row of table `settings`). */
export interface ReaderSettings {
  flipMode: FlipMode | string;
  /** "h" left-right or "v" up-down. Has no column: it lives in memory and in the local-storage form. */
  flipDirection: "h" | "v";
  fitMode: FitMode | string;
  /** 0.4 … 4. */
  customScale: number;
  doublePage: boolean;
  fontFamily: string;
  /** 14 … 24 px. */
  fontSize: number;
  /** 1.2 … 2.6. */
  lineHeight: number;
  /** 0 … 2, in multiples of the font size. */
  paraSpacing: number;
  layoutPreset: "classic" | "modern" | string;
  comicMode: "single" | "double" | "strip" | string;
  comicDirection: "ltr" | "rtl" | string;
  pdfViewMode: "single" | "double" | "scroll" | string;
  pdfDarkMode: "auto" | "on" | "off" | string;
  /** An older theme key: the effective theme when `readerTheme` is absent. */
  theme: string;
  readerTheme?: string;
  readerBg: "black" | "eink";
  /** 16 … 160 px. */
  margin: number;
  syncVersion?: number;
  updatedAt?: number;
}

export const DEFAULT_FONT_FAMILY = "Source Han Serif SC, Noto Serif CJK SC, Songti SC, SimSun, 宋体, serif";
/** The default font list of earlier versions; read back as `DEFAULT_FONT_FAMILY`. */
export const FORMER_DEFAULT_FONT_FAMILY = "Source Han Serif SC, Songti SC, serif";

/** The settings in effect where nothing is stored, and under every stored row. */
export const READER_SETTINGS_DEFAULTS: Readonly<ReaderSettings> = Object.freeze({
  flipMode: "curl",
  flipDirection: "h",
  fitMode: "page",
  customScale: 1,
  doublePage: true,
  fontFamily: DEFAULT_FONT_FAMILY,
  fontSize: 17,
  lineHeight: 1.9,
  paraSpacing: 0.6,
  layoutPreset: "classic",
  comicMode: "single",
  comicDirection: "ltr",
  pdfViewMode: "single",
  pdfDarkMode: "auto",
  theme: "paper",
  readerTheme: "parchment",
  readerBg: "eink",
  margin: 64,
});
