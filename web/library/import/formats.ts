// Which book format a file name stands for and which extensions the import dialog offers (both asked of the
// format registry), and the file-name helpers of the import.

import type { BookFormat } from "../../store/records";

export type { BookFormat };

export { formatFromName, IMPORT_EXTENSIONS } from "../../formats/registry";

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
