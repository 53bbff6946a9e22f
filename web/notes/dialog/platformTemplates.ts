// Platform templates: the marks in scope rendered as a ready-to-post text, a plain note for 小红书 (capped
// at 1000 characters) or a Markdown article for 公众号.
import type { Mark } from "../../store";
import type { AnnotationExport, BookAnnotations } from "../annotations/collect";
import { formatDateTime } from "../annotations/text";

export interface PlatformTemplateOptions {
  /** Marks per book; 0 means all. */
  limitPerBook: number;
  showBookTitle: boolean;
  showLocation: boolean;
  tags: string[];
  title: string;
  author: string;
}

export const DEFAULT_TEMPLATE_OPTIONS: PlatformTemplateOptions = {
  limitPerBook: 9,
  showBookTitle: true,
  showLocation: true,
  tags: ["读书笔记", "书摘", "阅读"],
  title: "",
  author: "",
};

export interface PlatformTemplate {
  id: string;
  name: string;
  desc: string;
  ext: string;
  mime: string;
  render(data: AnnotationExport, options: PlatformTemplateOptions): string;
}

const XHS_LIMIT = 1000;
const XHS_KEEP = 976;
const XHS_CUT_NOTE = "…（已按小红书 1000 字上限截断）";
const RULE = "────────";

function postTitle(data: AnnotationExport, options: PlatformTemplateOptions): string {
  const own = options.title.trim();
  if (own) return own;
  return data.books.length === 1 ? `《${data.books[0].book.title}》读书笔记` : "最近在读的书，划了这些";
}

function locationOf(b: BookAnnotations, m: Mark, options: PlatformTemplateOptions): string {
  if (!options.showLocation) return "";
  return (m.chapter ?? "").trim() || `段落 ${m.blockIdx + 1}`;
}

function marksOf(b: BookAnnotations, options: PlatformTemplateOptions): Mark[] {
  const marks = options.limitPerBook > 0 ? b.marks.slice(0, options.limitPerBook) : b.marks;
  return marks.filter((m) => (m.text ?? "").trim() !== "");
}

const cutChars = (s: string, n: number) => Array.from(s).slice(0, n).join("");

function renderXiaohongshu(data: AnnotationExport, options: PlatformTemplateOptions): string {
  const lines = [`📚 ${cutChars(postTitle(data, options), 20)}`, ""];
  const only = data.books.length === 1 ? data.books[0].book : null;
  if (only?.author) lines.push(`作者：${only.author}`);
  lines.push(`共摘录 ${data.totals.marks} 条划线`, "", RULE, "");
  let written = 0;
  for (const b of data.books) {
    const marks = marksOf(b, options);
    if (options.showBookTitle && data.books.length > 1) lines.push(`【${b.book.title}】`, "");
    for (const m of marks) {
      lines.push(`✍️ ${m.text.trim()}`);
      if ((m.note ?? "").trim()) lines.push(`💭 ${m.note.trim()}`);
      const at = locationOf(b, m, options);
      if (at) lines.push(`—— ${b.book.title} · ${at}`);
      lines.push("");
      written++;
    }
  }
  if (written === 0) lines.push("（当前范围没有可导出的划线）");
  lines.push(RULE);
  const tags = options.tags.map((t) => "#" + t.trim().replace(/^#+/, "")).filter((t) => t !== "#");
  if (tags.length) lines.push("", tags.join(" "));
  const text = lines.join("\n").replace(/\n{3,}/g, "\n\n");
  return Array.from(text).length > XHS_LIMIT ? `${cutChars(text, XHS_KEEP)}\n${XHS_CUT_NOTE}` : text;
}

function renderWechat(data: AnnotationExport, options: PlatformTemplateOptions): string {
  const lines = [`# ${postTitle(data, options)}`, "", `> 共 ${data.totals.marks} 条划线 · 导出于 ${formatDateTime(data.generatedAt)}`, ""];
  for (const b of data.books) {
    if (options.showBookTitle) {
      lines.push(`## ${b.book.title}`);
      if (b.book.author) lines.push(`*${b.book.author}*`);
      lines.push("");
    }
    for (const m of marksOf(b, options)) {
      lines.push("> " + m.text.trim().replace(/\n/g, "\n> "));
      if ((m.note ?? "").trim()) lines.push("", `**笔记**：${m.note.trim()}`);
      const at = locationOf(b, m, options);
      if (at) lines.push("", `<small>—— ${at}</small>`);
      lines.push("");
    }
  }
  if (options.author.trim()) lines.push("---", "", `*${options.author.trim()} · 用 Quillmar 整理*`);
  return lines.join("\n");
}

export const PLATFORM_TEMPLATES: readonly PlatformTemplate[] = [
  { id: "xiaohongshu", name: "小红书", desc: "图文文案：标题 + 金句 + 话题标签，复制即可发布", ext: "txt", mime: "text/plain;charset=utf-8", render: renderXiaohongshu },
  { id: "wechat", name: "公众号", desc: "Markdown：标题层级 + 引用块 + 笔记，可粘贴到公众号编辑器", ext: "md", mime: "text/markdown;charset=utf-8", render: renderWechat },
];

/** The template of an id; an unknown id gives the first. */
export const templateById = (id: string) => PLATFORM_TEMPLATES.find((t) => t.id === id) ?? PLATFORM_TEMPLATES[0];

export const renderPlatformTemplate = (id: string, data: AnnotationExport, options: PlatformTemplateOptions) => templateById(id).render(data, options);
