// Opening the creator for a book from the study panels' links ("去拆解", "拆解这本书", the analysis
// materials). The study dock registers itself while it is mounted and shows its creator tab for the book it
// is open on.

/** Takes a dock tab key. */
export type DockOpener = (tab: string) => void;

let opener: DockOpener | null = null;

/** The mounted dock's opener, or null when the dock goes away. */
export function registerDockOpener(next: DockOpener | null): void {
  opener = next;
}

/**
 * Shows the creator for the book: the mounted dock's creator tab, for the dock's own book whatever id is
 * given. The full-screen creator workspace is not part of the page yet, so without a dock there is nowhere to
 * show it: nothing opens and the call answers false.
 */
export function openCreatorForBook(_bookId: string): boolean {
  if (!opener) return false;
  opener("creator");
  return true;
}
