// Note templates: the variables of one mark, filling "{{name}}" placeholders, tags and wiki links.
import type { BookAnnotations } from "../annotations/collect";
import { colorLabel, formatDateTime, hasNote, locateMark } from "../annotations/text";

type Mark = BookAnnotations["marks"][number];

const PLACEHOLDER = /\{\{\s*([\w.-]+)\s*\}\}/g;

/** "#" and the text with white-space runs as "-" and everything but letters, digits, "_", "/" and "-" dropped. */
export function toTag(text: string): string {
  return "#" + String(text ?? "").trim().replace(/\s+/g, "-").replace(/[^\p{L}\p{N}_/-]/gu, "");
}

/** Each known placeholder replaced by its value in one pass (inserted values are never expanded again). */
export function fillTemplate(template: string, variables: Readonly<Record<string, string>>): string {
  return template.replace(PLACEHOLDER, (whole, name: string) => (Object.hasOwn(variables, name) ? variables[name] : whole));
}

/** Placeholder names that are no variables, each once, in order of first use. */
export function unknownTemplateVars(template: string, variables: Readonly<Record<string, string>>): string[] {
  const out: string[] = [];
  for (const m of template.matchAll(PLACEHOLDER)) {
    if (!Object.hasOwn(variables, m[1]) && !out.includes(m[1])) out.push(m[1]);
  }
  return out;
}

// Obsidian reads "#", "^", "|" and brackets in a link target as syntax, so file names drop them and
// the shown text keeps the title with look-alike brackets and bar.
const LINK_SYNTAX = /[#^|[\]]/g;
const linkText = (text: string) => text.replace(/\s+/g, " ").replace(/\[/g, "［").replace(/]/g, "］").replace(/\|/g, "｜");

/**
 * "[[name]]" or "[[name#heading]]"; when the note's file name differs from the title (cleaned or
 * numbered), the title follows as the link's shown text: "[[name|title]]".
 */
export function wikiLink(fileName: string, title: string, heading = ""): string {
  const target = heading ? `${fileName}#${heading.replace(LINK_SYNTAX, " ").replace(/\s+/g, " ").trim()}` : fileName;
  return fileName === title ? `[[${target}]]` : `[[${target}|${linkText(heading ? `${title} > ${heading}` : title)}]]`;
}

/** The characters a vault file name drops besides those `safeFileName` replaces. */
export const cleanForLink = (title: string) => title.replace(LINK_SYNTAX, "_");

/** The template variables of the mark at `position` (from 0) in its book; `fileName` names the book's index page. */
export function obsidianVariables(entry: BookAnnotations, mark: Mark, position: number, fileName = entry.book.title): Record<string, string> {
  const { book } = entry;
  const where = locateMark(book, mark);
  return {
    quote: mark.text,
    note: hasNote(mark) ? mark.note : "",
    book: book.title,
    author: book.author || "未知",
    chapter: where.chapter,
    chapterLink: wikiLink(fileName, book.title, where.chapter),
    location: where.label,
    page: where.page === undefined ? "" : String(where.page + 1),
    blockIdx: String(mark.blockIdx + 1),
    color: String(mark.color),
    tags: hasNote(mark) ? `${toTag("划线")} ${toTag("笔记")}` : toTag("划线"),
    date: formatDateTime(mark.createdAt),
    dateISO: new Date(mark.createdAt).toISOString(),
    index: String(position + 1),
    colorLabel: colorLabel(String(mark.color)),
  };
}

/** The names `obsidianVariables` gives, in its order. */
export const OBSIDIAN_VARIABLE_NAMES = [
  "quote", "note", "book", "author", "chapter", "chapterLink", "location", "page", "blockIdx", "color", "tags", "date", "dateISO", "index", "colorLabel",
] as const;
