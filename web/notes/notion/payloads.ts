// The Notion pages of an annotation export: one page per mark ("records") or one per book ("books").
// Notion refuses a text element over 2,000 characters, more than 100 blocks in one request, and any
// property but the title on a page whose parent is a page; the payloads keep to that.
import { cutAtCodePoint } from "../../host/save";
import type { AnnotationExport, BookAnnotations } from "../annotations/collect";
import { formatDateTime, hasNote, locateMark, progressPercent } from "../annotations/text";

export type NotionPropertyKey = "quote" | "note" | "book" | "author" | "chapter" | "location" | "created";
export type NotionPropertyNames = Record<NotionPropertyKey, string>;

export const NOTION_PROPERTY_NAMES: Readonly<NotionPropertyNames> = Object.freeze({
  quote: "划线",
  note: "笔记",
  book: "书名",
  author: "作者",
  chapter: "章节",
  location: "位置",
  created: "时间",
});

export interface NotionSettings {
  token: string;
  /** The target page or database id as the user pasted it. */
  parentId: string;
  propNames?: Partial<NotionPropertyNames>;
}

export type NotionMode = "records" | "books";

export const TEXT_LIMIT = 2000;
export const TITLE_LIMIT = 80;
export const MAX_BLOCKS_PER_REQUEST = 100;

export interface RichText {
  type: "text";
  text: { content: string };
}
export type NotionParent = { database_id: string } | { page_id: string };
export type NotionBlock = { object: "block"; type: string } & Record<string, unknown>;
export interface NotionPagePayload {
  parent: NotionParent;
  properties: Record<string, unknown>;
  children: NotionBlock[];
}

/** The text as one rich-text element, cut to 2,000 characters without splitting a surrogate pair; [] for no text. */
export function richText(text: string): RichText[] {
  return text === "" ? [] : [{ type: "text", text: { content: cutAtCodePoint(text, TEXT_LIMIT) } }];
}

/** An id with a "-" and at least 32 characters names a database; anything else a page. Sent as entered. */
export function notionParent(parentId: string): NotionParent {
  return parentId.includes("-") && parentId.length >= 32 ? { database_id: parentId } : { page_id: parentId };
}

const isPage = (p: NotionParent): p is { page_id: string } => "page_id" in p;
const block = (type: string, body: Record<string, unknown>): NotionBlock => ({ object: "block", type, [type]: body });
const paragraph = (text: string) => block("paragraph", { rich_text: richText(text) });
const titleOf = (text: string) => ({ title: richText(text) });

function markPage(entry: BookAnnotations, m: BookAnnotations["marks"][number], parent: NotionParent, names: NotionPropertyNames): NotionPagePayload {
  const { book } = entry;
  const where = locateMark(book, m);
  const title = cutAtCodePoint(m.text, TITLE_LIMIT) || "(无标题)";
  const note = hasNote(m) ? [paragraph(m.note)] : [];
  if (isPage(parent)) {
    // a page under a page carries only its title: the rest goes into its first paragraph
    const meta = [
      `${names.book}：${book.title}`,
      ...(book.author ? [`${names.author}：${book.author}`] : []),
      `${names.location}：${where.label}`,
      `${names.created}：${formatDateTime(m.createdAt)}`,
      ...(where.chapter ? [`${names.chapter}：${where.chapter}`] : []),
    ].join(" · ");
    return { parent, properties: { title: titleOf(names.quote ? title : book.title) }, children: [paragraph(meta), ...note] };
  }
  const properties: Record<string, unknown> = {};
  if (names.quote) {
    properties[names.quote] = titleOf(title);
    properties[names.book] = { rich_text: richText(book.title) };
  } else {
    properties[names.book] = titleOf(book.title);
  }
  properties[names.author] = { rich_text: richText(book.author || "") };
  properties[names.location] = { rich_text: richText(where.label) };
  properties[names.created] = { date: { start: new Date(m.createdAt).toISOString() } };
  if (where.chapter) properties[names.chapter] = { rich_text: richText(where.chapter) };
  return { parent, properties, children: note };
}

/** One page per mark, books in export order and marks in book order. */
export function buildNotionRecordPages(e: AnnotationExport, settings: NotionSettings, names: NotionPropertyNames): NotionPagePayload[] {
  const parent = notionParent(settings.parentId);
  return e.books.flatMap((entry) => entry.marks.map((m) => markPage(entry, m, parent, names)));
}

/** The children of a book's page: the progress callout, then per group a heading and its marks. */
export function bookBlocks(entry: BookAnnotations): NotionBlock[] {
  const out: NotionBlock[] = [];
  const percent = progressPercent(entry.book, entry.progress);
  if (percent !== null) out.push(block("callout", { icon: { type: "emoji", emoji: "📖" }, rich_text: richText(`阅读进度 ${percent}%`) }));
  const groups = new Map<string, BookAnnotations["marks"]>();
  for (const m of entry.marks) {
    const where = locateMark(entry.book, m);
    const key = where.chapter || (where.page !== undefined ? where.label : "未分组");
    groups.set(key, [...(groups.get(key) ?? []), m]);
  }
  for (const [key, marks] of groups) {
    out.push(block("heading_2", { rich_text: richText(key) }));
    for (const m of marks) {
      out.push(block("quote", { rich_text: richText(m.text), color: m.color === "yellow" ? "yellow_background" : "default" }));
      if (hasNote(m)) out.push(paragraph("笔记：" + m.note));
    }
  }
  return out;
}

/** One page per book, also for a book without marks, always under a page. */
export function buildNotionBookPages(e: AnnotationExport, settings: NotionSettings): NotionPagePayload[] {
  return e.books.map((entry) => ({
    parent: { page_id: settings.parentId },
    properties: { title: titleOf(`《${entry.book.title}》批注`) },
    children: bookBlocks(entry),
  }));
}
