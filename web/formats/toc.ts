// Helpers over the table of contents the reader shows.
import type { TocEntry } from "./types";

/** Every entry in pre-order (each entry before its children). */
export function flattenToc(entries: readonly TocEntry[]): TocEntry[] {
  const out: TocEntry[] = [];
  const walk = (list: readonly TocEntry[]) => {
    for (const e of list) {
      out.push(e);
      walk(e.children);
    }
  };
  walk(entries);
  return out;
}

/** Number of entries, at any depth, that have at least one child. */
export function countTocBranches(entries: readonly TocEntry[]): number {
  return flattenToc(entries).filter((e) => e.children.length > 0).length;
}

/** The 0-based page an entry opens: page 0 (unknown) is the first page; beyond the end, the last. */
export function tocEntryPageIndex(entry: TocEntry, pageCount: number): number {
  return Math.max(0, Math.min(Math.max(0, pageCount - 1), entry.page - 1));
}
