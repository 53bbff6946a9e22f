// Which book format a file name stands for, and which extensions the import dialog offers.

import type { BookFormat } from "../../store/records";

export type { BookFormat };

const FORMAT_BY_EXTENSION: Record<string, BookFormat> = {
  pdf: "pdf",
  epub: "epub",
  txt: "txt",
  md: "md",
  markdown: "md",
  docx: "docx",
  html: "html",
  htm: "html",
  htmlz: "html",
  cbz: "comic",
  cbr: "comic",
  mobi: "mobi",
  azw3: "mobi",
};

/** "zip" stands for a single-book package; the others are book files. */
export const IMPORT_EXTENSIONS = [
  "pdf", "epub", "txt", "md", "markdown", "docx", "html", "htm", "htmlz", "cbz", "cbr", "mobi", "azw3", "zip",
] as const;

/** The text after the last "." lower-cased (the whole name when there is none), mapped to a format. */
export function formatFromName(name: string): BookFormat | null {
  const dot = name.lastIndexOf(".");
  const ext = (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
  return Object.prototype.hasOwnProperty.call(FORMAT_BY_EXTENSION, ext) ? FORMAT_BY_EXTENSION[ext] : null;
}

export function isPackageName(name: string): boolean {
  return name.toLowerCase().endsWith(".zip");
}

/** The last segment of a path, split at "/" and "\" (the whole path when that segment is empty). */
export function baseName(path: string): string {
  const seg = path.split(/[/\\]/).pop() ?? "";
  return seg || path;
}

/** A file name without its last extension. */
export function stripExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}
