// Opening the creator for a book from the study panels' links ("去拆解", "拆解这本书", the analysis
// materials). The study dock registers itself while it is mounted and shows its creator tab for the book it
// is open on; without a dock the full-screen creator workspace opens on the book.
import { openCreatorWorkspace } from "../../creator/workspace/state";

/** Takes a dock tab key. */
export type DockOpener = (tab: string) => void;

let opener: DockOpener | null = null;

/** The mounted dock's opener, or null when the dock goes away. */
export function registerDockOpener(next: DockOpener | null): void {
  opener = next;
}

/** Shows the creator for the book: the mounted dock's creator tab (for the dock's own book), else the creator workspace on that book. */
export function openCreatorForBook(bookId: string): void {
  if (opener) opener("creator");
  else openCreatorWorkspace({ bookId });
}
