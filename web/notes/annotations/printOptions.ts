// The print and HTML layout choices, kept in local storage under qm.export.print. A stored value is read
// field by field: an unknown choice or a non-boolean falls back to the default.
import { loadStoredOptions, saveStoredOptions } from "../storedOptions";

export type PrintFontSize = "sm" | "md" | "lg";
export type PrintFontFamily = "song" | "hei" | "kai" | "serif";

export interface PrintOptions {
  fontSize: PrintFontSize;
  fontFamily: PrintFontFamily;
  header: boolean;
  footer: boolean;
  pageNumbers: boolean;
  bookPerPage: boolean;
}

export const PRINT_OPTIONS_KEY = "qm.export.print";

export const DEFAULT_PRINT_OPTIONS: Readonly<PrintOptions> = Object.freeze({
  fontSize: "md",
  fontFamily: "song",
  header: true,
  footer: true,
  pageNumbers: true,
  bookPerPage: true,
});

export const PRINT_FONT_SIZES: Readonly<Record<PrintFontSize, string>> = { sm: "12px", md: "14px", lg: "16.5px" };

export const PRINT_FONT_FAMILIES: Readonly<Record<PrintFontFamily, string>> = {
  song: '"Source Han Serif SC", "Noto Serif CJK SC", "Songti SC", SimSun, serif',
  hei: '"Source Han Sans SC", "Noto Sans CJK SC", "PingFang SC", "Microsoft YaHei", sans-serif',
  kai: '"Kaiti SC", KaiTi, STKaiti, "Songti SC", serif',
  serif: 'Georgia, "Times New Roman", "Songti SC", SimSun, serif',
};

const oneOf = <T extends string>(table: Readonly<Record<T, unknown>>, v: unknown, fallback: T): T =>
  typeof v === "string" && Object.prototype.hasOwnProperty.call(table, v) ? (v as T) : fallback;
const flag = (v: unknown, fallback: boolean) => (typeof v === "boolean" ? v : fallback);

/** Any value read back as complete, valid options. */
export function normalizePrintOptions(value: unknown): PrintOptions {
  const v = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const d = DEFAULT_PRINT_OPTIONS;
  return {
    fontSize: oneOf(PRINT_FONT_SIZES, v.fontSize, d.fontSize),
    fontFamily: oneOf(PRINT_FONT_FAMILIES, v.fontFamily, d.fontFamily),
    header: flag(v.header, d.header),
    footer: flag(v.footer, d.footer),
    pageNumbers: flag(v.pageNumbers, d.pageNumbers),
    bookPerPage: flag(v.bookPerPage, d.bookPerPage),
  };
}

export function loadPrintOptions(storage: Pick<Storage, "getItem"> | undefined = globalThis.localStorage): PrintOptions {
  return loadStoredOptions(PRINT_OPTIONS_KEY, normalizePrintOptions, storage);
}

export function savePrintOptions(options: PrintOptions, storage: Pick<Storage, "setItem"> | undefined = globalThis.localStorage): void {
  saveStoredOptions(PRINT_OPTIONS_KEY, options, normalizePrintOptions, storage);
}
