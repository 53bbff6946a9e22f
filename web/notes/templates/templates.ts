// Platform templates: the highlights of an export as a ready-to-post text, a plain-text note for 小红书
// (capped at 1000 characters) or a Markdown article for 公众号.
import type { AnnotationExport, BookAnnotations } from "../annotations/collect";
import { formatDateTime } from "../annotations/text";
import type { Mark } from "../../store";

export interface PlatformTemplateOptions {
  /** Marks per book; 0 = all. */
  limitPerBook: number;
  showBookTitle: boolean;
  showLocation: boolean;
  tags: string[];
  title: string;
  author: string;
}

export const PLATFORM_TEMPLATE_DEFAULTS: PlatformTemplateOptions = {
  limitPerBook: 9,
  showBookTitle: true,
  showLocation: true,
  tags: ["读书笔记", "书摘", "阅读"],
  title: "",
  author: "",
};

export interface PlatformTemplate {
  id: "xiaohongshu" | "wechat";
  name: string;
  desc: string;
  ext: string;
  mime: string;
  render(exp: AnnotationExport, options: PlatformTemplateOptions): string;
}

const RULE = "────────";
const XHS_LIMIT = 1000;
const XHS_KEEP = 976;

function postTitle(exp: AnnotationExport, o: PlatformTemplateOptions): string {
  if (o.title.trim()) return o.title.trim();
  return exp.books.length === 1 ? `《${exp.books[0].book.title}》读书笔记` : "最近在读的书，划了这些";
}

function locationOf(m: Mark, o: PlatformTemplateOptions): string {
  if (!o.showLocation) return "";
  return m.chapter?.trim() || `段落 ${m.blockIdx + 1}`;
}

/** The marks a book contributes: the first `limitPerBook` (all for 0), without empty ones. */
function marksOf(b: BookAnnotations, o: PlatformTemplateOptions): Mark[] {
  const marks = o.limitPerBook > 0 ? b.marks.slice(0, o.limitPerBook) : b.marks;
  return marks.filter((m) => m.text.trim());
}

const markTotal = (exp: AnnotationExport) => exp.books.reduce((n, b) => n + b.marks.length, 0);

/** "#读书笔记 #书摘": leading "#" marks removed and one put back; tags left empty are dropped. */
export function tagLine(tags: readonly string[]): string {
  return tags
    .map((t) => "#" + t.trim().replace(/^#+/, "").trim())
    .filter((t) => t !== "#")
    .join(" ");
}

function renderXiaohongshu(exp: AnnotationExport, o: PlatformTemplateOptions): string {
  const lines = ["📚 " + [...postTitle(exp, o)].slice(0, 20).join(""), ""];
  const only = exp.books.length === 1 ? exp.books[0].book : null;
  if (only?.author?.trim()) lines.push(`作者：${only.author.trim()}`);
  lines.push(`共摘录 ${markTotal(exp)} 条划线`, "", RULE, "");
  let written = 0;
  for (const b of exp.books) {
    const marks = marksOf(b, o);
    if (!marks.length) continue;
    if (o.showBookTitle && exp.books.length > 1) lines.push(`【${b.book.title}】`, "");
    for (const m of marks) {
      lines.push(`✍️ ${m.text.trim()}`);
      if (m.note.trim()) lines.push(`💭 ${m.note.trim()}`);
      const at = locationOf(m, o);
      if (at) lines.push(`—— ${b.book.title} · ${at}`);
      lines.push("");
      written++;
    }
  }
  if (!written) lines.push("（当前范围没有可导出的划线）");
  lines.push(RULE);
  const tags = tagLine(o.tags);
  if (tags) lines.push("", tags);
  const text = lines.join("\n").replace(/\n{3,}/g, "\n\n");
  return text.length > XHS_LIMIT ? text.slice(0, XHS_KEEP) + "\n…（已按小红书 1000 字上限截断）" : text;
}

function renderWechat(exp: AnnotationExport, o: PlatformTemplateOptions): string {
  const lines = [`# ${postTitle(exp, o)}`, "", `> 共 ${markTotal(exp)} 条划线 · 导出于 ${formatDateTime(exp.generatedAt)}`, ""];
  for (const b of exp.books) {
    const marks = marksOf(b, o);
    if (!marks.length) continue;
    if (o.showBookTitle) {
      lines.push(`## ${b.book.title}`);
      if (b.book.author?.trim()) lines.push(`*${b.book.author.trim()}*`);
      lines.push("");
    }
    for (const m of marks) {
      lines.push("> " + m.text.trim().replace(/\n/g, "\n> "));
      if (m.note.trim()) lines.push("", `**笔记**：${m.note.trim()}`);
      const at = locationOf(m, o);
      if (at) lines.push("", `<small>—— ${at}</small>`);
      lines.push("");
    }
  }
  if (o.author.trim()) lines.push("---", "", `*${o.author.trim()} · 用 Quillmar 整理*`);
  return lines.join("\n");
}

export const PLATFORM_TEMPLATES: readonly PlatformTemplate[] = [
  { id: "xiaohongshu", name: "小红书", desc: "图文文案：标题 + 金句 + 话题标签，复制即可发布", ext: "txt", mime: "text/plain;charset=utf-8", render: renderXiaohongshu },
  { id: "wechat", name: "公众号", desc: "Markdown：标题层级 + 引用块 + 笔记，可粘贴到公众号编辑器", ext: "md", mime: "text/markdown;charset=utf-8", render: renderWechat },
];

/** The row with that id; an unknown id gives the first (小红书). */
export const templateById = (id: string): PlatformTemplate => PLATFORM_TEMPLATES.find((t) => t.id === id) ?? PLATFORM_TEMPLATES[0];

export const renderPlatformTemplate = (id: string, exp: AnnotationExport, options: PlatformTemplateOptions): string => templateById(id).render(exp, options);
