// The contents tree as the panel shows it: entries named by their path ("0", "0.1", "0.1.2"), the branches
// that can fold, and the page an entry opens (once known: a PDF looks its outline's pages up after opening).
import { tocEntryPageIndex, type TocEntry } from "../../formats";

/** Every entry with children, by path key. */
export function branchKeys(entries: readonly TocEntry[], prefix = ""): string[] {
  const out: string[] = [];
  entries.forEach((e, i) => {
    const key = prefix + i;
    if (e.children.length) out.push(key, ...branchKeys(e.children, key + "."));
  });
  return out;
}

/** The page shown for an entry: its 1-based page made an index within the book; in a spread, the spread's left page. */
export function tocJumpPage(entry: TocEntry, pageCount: number, spread: boolean): number {
  const index = tocEntryPageIndex(entry, pageCount);
  return spread ? index - (index % 2) : index;
}

/** An entry is active when its page is the page shown, or either page of the spread shown; one whose page is still being looked up is not. */
export function isTocEntryActive(entry: TocEntry, pageCount: number, page: number, spread: boolean): boolean {
  if (entry.pageLookup) return false;
  const index = tocEntryPageIndex(entry, pageCount);
  return spread ? index === page || index === page + 1 : index === page;
}

