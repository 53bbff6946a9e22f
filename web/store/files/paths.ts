// Book references: a path on disk against a key of the book-file store.

/** True for a path on disk (a book imported by path); false for a book id, a "blob:" URL or nothing. */
export function isFilesystemPath(ref: string | null | undefined): boolean {
  if (!ref || ref.startsWith("blob:")) return false;
  return ref.includes("/") || ref.includes("\\") || /^[A-Za-z]:/.test(ref);
}
