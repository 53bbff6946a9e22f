// The vault tree of an annotation export: under "Quillmar/", one index page per book and, in "批注/",
// either one annotation note per book or one note per mark.
import type { AnnotationExport, BookAnnotations } from "../annotations/collect";
import { formatDateTime, hasNote, locateMark, progressPercent } from "../annotations/text";
import { cutAtCodePoint, safeFileName } from "../../host/save";
import type { ObsidianOptions } from "./options";
import { cleanForLink, fillTemplate, obsidianVariables, toTag, wikiLink } from "./template";
import { yamlList, yamlString } from "./yaml";

export interface VaultFile {
  /** Relative, "/" between parts, always beginning with "Quillmar/". */
  path: string;
  content: string;
}

export const VAULT_ROOT = "Quillmar";
const NOTES_FOLDER = "批注";

const lineText = (text: string) => text.replace(/\r\n|[\r\n]/g, " ");

/**
 * One file name per book: the cleaned title, at most 80 characters, with " (2)", " (3)", … for a name an
 * earlier book already has (compared without case, as some systems do), so no book overwrites another.
 */
export function vaultNames(books: readonly BookAnnotations[]): string[] {
  const taken = new Set<string>();
  return books.map(({ book }) => {
    const base = safeFileName(cleanForLink(book.title), 80);
    let name = base;
    for (let n = 2; taken.has(name.toLowerCase()); n++) name = `${base} (${n})`;
    taken.add(name.toLowerCase());
    return name;
  });
}

function indexPage(entry: BookAnnotations): string {
  const { book, marks } = entry;
  const percent = progressPercent(book, entry.progress);
  const lines = [
    "---",
    `title: ${yamlString(book.title)}`,
    `author: ${yamlString(book.author || "")}`,
    `format: ${yamlString(book.format)}`,
    ...(percent === null ? [] : [`progress: ${percent}`]),
    `added: ${yamlString(formatDateTime(book.addedAt))}`,
    `tags: ${yamlList(["Quillmar", "书籍"])}`,
    "---",
    "",
    `# 《${book.title}》`,
    ...(book.author ? ["", `作者：${book.author}`] : []),
    "",
    `- 划线：${marks.length} 条`,
    `- 笔记：${marks.filter(hasNote).length} 条`,
    `- 书签：${entry.bookmarks.length} 条`,
    "",
  ];
  if (marks.length > 0) {
    lines.push("## 批注索引", "");
    for (const m of marks) {
      const where = locateMark(book, m);
      lines.push(`- ${toTag(hasNote(m) ? "笔记" : "划线")} ${lineText(cutAtCodePoint(m.text, 40))}… — ${toTag(where.label)}`);
    }
    lines.push("");
  }
  return lines.join("\n");
}

function annotationNote(entry: BookAnnotations, name: string, options: ObsidianOptions, now: number): string {
  const { book, marks, bookmarks } = entry;
  const extra = options.extraFrontmatter.trim();
  const lines = [
    "---",
    `title: ${yamlString(book.title + " · 批注")}`,
    `book: ${yamlString(book.title)}`,
    `author: ${yamlString(book.author || "")}`,
    `exported: ${yamlString(formatDateTime(now))}`,
    `tags: ${yamlList(["Quillmar", "批注"])}`,
    ...(extra ? [extra] : []),
    "---",
    "",
    `# 《${book.title}》批注`,
    "",
    `归属：${wikiLink(name, book.title)}`,
    "",
  ];
  if (marks.length === 0 && bookmarks.length === 0) {
    lines.push("_本书暂无批注_");
    return lines.join("\n");
  }
  if (marks.length > 0) {
    lines.push("## 划线与笔记", "");
    marks.forEach((m, i) => {
      const vars = obsidianVariables(entry, m, i, name);
      lines.push(options.chapterLinks && vars.chapter ? `### ${vars.chapterLink}` : `### ${i + 1}. ${vars.location}`, "");
      lines.push(fillTemplate(options.noteTemplate, vars), "");
    });
  }
  if (bookmarks.length > 0) {
    lines.push("## 书签", "");
    for (const bm of bookmarks) lines.push(`- 第 ${bm.page + 1} 页：${bm.label || "(未命名)"} _(${formatDateTime(bm.createdAt)})_`);
    lines.push("");
  }
  return lines.join("\n");
}

function markNote(entry: BookAnnotations, position: number, name: string, options: ObsidianOptions): string {
  const { book } = entry;
  const m = entry.marks[position];
  const vars = obsidianVariables(entry, m, position, name);
  return [
    "---",
    `title: ${yamlString(cutAtCodePoint(m.text, 60))}`,
    `book: ${yamlString(book.title)}`,
    `author: ${yamlString(book.author || "")}`,
    `location: ${yamlString(vars.location)}`,
    ...(vars.chapter ? [`chapter: ${yamlString(vars.chapter)}`] : []),
    `color: ${yamlString(vars.colorLabel)}`,
    `created: ${yamlString(vars.dateISO)}`,
    `tags: ${yamlList(["Quillmar", "划线", ...(hasNote(m) ? ["笔记"] : [])])}`,
    "---",
    "",
    fillTemplate(options.noteTemplate, vars),
    "",
  ].join("\n");
}

const EMPTY_EXPORT = [
  "---",
  `title: ${yamlString("Quillmar 导出")}`,
  `tags: ${yamlList(["Quillmar"])}`,
  "---",
  "",
  "# Quillmar 导出",
  "",
  "_没有可导出的书籍或批注_",
  "",
].join("\n");

/** The files of the export's vault tree, in book order; `now` dates the annotation notes. */
export function buildObsidianFiles(e: AnnotationExport, options: ObsidianOptions, now = e.generatedAt): VaultFile[] {
  if (e.books.length === 0) return [{ path: `${VAULT_ROOT}/Quillmar-导出.md`, content: EMPTY_EXPORT }];
  const names = vaultNames(e.books);
  const files: VaultFile[] = [];
  e.books.forEach((entry, b) => {
    const name = names[b];
    if (options.bookIndexPages) files.push({ path: `${VAULT_ROOT}/${name}.md`, content: indexPage(entry) });
    if (options.oneFilePerNote && entry.marks.length > 0) {
      entry.marks.forEach((m, i) => {
        const slug = safeFileName(cutAtCodePoint(m.text, 30) || "note", 30);
        const nnn = String(i + 1).padStart(3, "0");
        files.push({ path: `${VAULT_ROOT}/${NOTES_FOLDER}/${name}/${nnn}-${slug}.md`, content: markNote(entry, i, name, options) });
      });
    } else {
      files.push({ path: `${VAULT_ROOT}/${NOTES_FOLDER}/${name}-批注.md`, content: annotationNote(entry, name, options, now) });
    }
  });
  return files;
}
