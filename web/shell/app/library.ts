// The shell's view of the library: the book list as the repository orders it.
import type { ShellBook } from "../types";

export function loadBooks(): ShellBook[] {
  return [];
}
