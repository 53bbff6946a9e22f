// Every book format this build knows, in one list: the library, the store, the shelf and the reader ask
// here which format a file is, what its import does and how it opens. Adding a format means adding its
// folder (`<key>/index.ts` exporting its module), one line below, and its contract test.
import { comic } from "./comic";
import { docx } from "./docx";
import { epub } from "./epub";
import { html } from "./html";
import { UnsupportedFormatError, unsupportedFormat } from "./messages";
import { md } from "./md";
import { mobi } from "./mobi";
import { pdf } from "./pdf";
import { txt } from "./txt";
import type { FormatModule } from "./types";

export const FORMATS = [pdf, epub, txt, md, docx, html, comic, mobi] as const;

/** The formats a library book can have. */
export type BookFormat = (typeof FORMATS)[number]["key"];

const byKey = new Map<string, FormatModule<BookFormat>>(FORMATS.map((f) => [f.key, f]));
const byExtension = new Map<string, BookFormat>(FORMATS.flatMap((f) => f.extensions.map((e) => [e, f.key] as const)));

/** The module of a stored format key, or undefined for a key this build does not know. */
export function findFormat(key: string): FormatModule<BookFormat> | undefined {
  return byKey.get(key);
}

/** The module of a stored format key; an unknown key fails with "暂不支持 KEY 格式。". */
export function formatModule(key: string): FormatModule<BookFormat> {
  const found = byKey.get(key);
  if (!found) throw new UnsupportedFormatError(key, unsupportedFormat(key));
  return found;
}

/** The text after the last "." lower-cased (the whole name when there is none), mapped to a format. */
export function formatFromName(name: string): BookFormat | null {
  const dot = name.lastIndexOf(".");
  return byExtension.get((dot < 0 ? name : name.slice(dot + 1)).toLowerCase()) ?? null;
}

/** The format whose own signature the first bytes carry (a bare ZIP names none). */
export function formatFromHead(head: Uint8Array): BookFormat | null {
  return FORMATS.find((f) => f.signature?.(head))?.key ?? null;
}

/** By the file name's extension, else by the first bytes' signature. */
export function detectFormat(name: string, head: Uint8Array): BookFormat | null {
  return formatFromName(name) ?? formatFromHead(head);
}

/**
 * Starts the engines of these formats (keys as stored; repeats and unknown keys are fine) ahead of an opening;
 * `idle` tells whether the page is still idle (see `FormatModule.warm`). Resolves when they are warm; never rejects.
 */
export async function warmFormats(keys: Iterable<string>, idle?: () => boolean): Promise<void> {
  await Promise.all([...new Set(keys)].map(async (key) => byKey.get(key)?.warm?.(idle)));
}

/** Book-file extensions the import offers, and "zip" for a single-book package. */
export const IMPORT_EXTENSIONS: readonly string[] = [...byExtension.keys(), "zip"];
