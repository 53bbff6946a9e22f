// File names of single-book packages and of the book file inside them.
import type { BookMeta } from "../../store/records";

/** Characters no file name may hold on any of the systems a package travels to. */
const UNSAFE_NAME = /[<>:/\\|?*"\u0000-\u001f]/g;

/** The text after the last "/" or "\" with unsafe characters replaced by "_", trimmed; "book.bin" when empty. */
export function cleanPackageName(name: string): string {
  const seg = name.split(/[/\\]/).pop() ?? "";
  return seg.replace(UNSAFE_NAME, "_").trim() || "book.bin";
}

/** The name of a package file: the cleaned title followed by ".quillmar.zip". */
export function packageFileName(title: string): string {
  return cleanPackageName(title) + ".quillmar.zip";
}

/**
 * The book file's name inside a package: a book imported by path keeps its file's name; any other book is
 * named after its title (a comic titled Title becomes Title.comic).
 */
export function packageBookFileName(book: Pick<BookMeta, "title" | "format" | "sourceRef">): string {
  const ref = book.sourceRef ?? "";
  if (ref && !ref.startsWith("blob:")) {
    const seg = ref.split(/[/\\]/).pop() ?? "";
    if (seg.includes(".")) return seg;
  }
  return (book.title || "book").replace(/[\\/:*?<>|"]/g, "_") + "." + book.format;
}

/** The page count a file name states ("Essays 300p.pdf", "讲义 12 pages.epub"), else 0. */
export function pageCountFromName(name: string): number {
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const m = /(?<!\d)(\d{1,5})\s*(?:pages|p)/i.exec(stem);
  return m ? Number(m[1]) : 0;
}
