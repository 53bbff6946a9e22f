// The shell's view of the library: the book list as the repository orders it.
import type { BookMeta } from "../../store/records";

import { repo } from "../../store";

export function loadBooks(): BookMeta[] {
  return repo.listBooks();
}
