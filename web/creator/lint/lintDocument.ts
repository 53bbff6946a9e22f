// An accessibility and structure check of a book's blocks before it is published or exported: heading
// levels, image alternative texts, link texts, paragraphs that fake lists or tables, scanned books.
import { SEVERITY_RANK, type Severity } from "../compliance/types";
import { LINT_WEIGHTS, type LintKind } from "./labels";

/** What the lint reads of a block; fields of the wrong type read as empty. */
export interface LintBlock {
  type: string;
  text?: unknown;
  alt?: unknown;
  links?: unknown;
}

export interface LintIssue {
  kind: LintKind;
  severity: Severity;
  /** The block's index; −1 for the whole book. */
  blockIdx: number;
  message: string;
  suggestion: string;
  excerpt?: string;
}

export interface LintStats {
  blocks: number;
  headings: number;
  images: number;
  links: number;
  words: number;
}

export interface LintResult {
  issues: LintIssue[];
  stats: LintStats;
  score: number;
}

export interface LintOptions {
  isScanned?: boolean;
  format?: string;
}

const HEADING_LIMIT = 60;
const HEADING_LEVEL: Record<string, number> = { h1: 1, h2: 2, h3: 3 };

const VAGUE_LINKS = new Set(["点击这里", "这里", "单击此处", "点此", "更多", "详细", "详情", "查看", "链接", "这个链接", "本文", "这个", "click here", "here", "more", "link", "this", "read more", "click", "detail", "details"]);
const PLACEHOLDER_ALTS = new Set(["图片", "图像", "图", "图片占位", "未命名", "未知", "封面图", "image", "img", "photo", "picture", "placeholder", "untitled", "image.jpg", "image.png"]);

const str = (v: unknown) => (typeof v === "string" ? v : "");
const chars = (s: string) => Array.from(s);
/** The first n characters; with `more`, "…" is added when something was cut. */
const head = (s: string, n: number, more = false) => {
  const c = chars(s);
  return c.slice(0, n).join("") + (more ? "…" : "");
};
const isImage = (b: LintBlock) => b.type === "img";

function headingPass(blocks: readonly LintBlock[], issues: LintIssue[]): void {
  let previous: number | null = null;
  let h1 = 0;
  let run = 0;
  blocks.forEach((b, i) => {
    if (isImage(b)) return;
    const level = HEADING_LEVEL[b.type];
    if (!level) {
      run = 0;
      return;
    }
    const text = str(b.text).trim();
    if (level === 1) h1++;
    if (!text) {
      issues.push({ kind: "heading-empty", severity: "warn", blockIdx: i, message: "有一个空标题", suggestion: "删掉这个空标题块，或补上标题文字。空标题会让目录/PDF 大纲里出现空白项。" });
    }
    if (previous !== null && level > previous + 1) {
      const up = previous + 1;
      issues.push({
        kind: "heading-skip",
        severity: "warn",
        blockIdx: i,
        message: `标题跳级：H${previous} 之后直接是 H${level}`,
        suggestion: `把这一级改成 H${up}，或在中间补一个 H${up} 标题。跳级会让目录层级断掉。`,
        ...(text ? { excerpt: head(text, 40) } : {}),
      });
    }
    const length = chars(text).length;
    if (length > HEADING_LIMIT) {
      issues.push({
        kind: "heading-too-long",
        severity: "info",
        blockIdx: i,
        message: `标题过长（${length} 字，超过 ${HEADING_LIMIT}）`,
        suggestion: "这看起来像是把整段正文当成了标题。拆成「短标题 + 正文段落」结构更清晰，导出后目录也更好读。",
        excerpt: head(text, 40, true),
      });
    }
    previous = level;
    run++;
    if (run === 4) {
      issues.push({
        kind: "heading-stack",
        severity: "info",
        blockIdx: i,
        message: "连续多个标题中间没有正文",
        suggestion: "如果这是一串并列条目，用正文段落或列表更合适；只有当它们真是章节标题时才该用标题。",
        ...(text ? { excerpt: head(text, 30) } : {}),
      });
    }
  });
  if (h1 === 0) {
    issues.push({ kind: "heading-missing-h1", severity: "info", blockIdx: -1, message: "全书没有 H1 标题", suggestion: "给书加一个 H1（通常是书名或全书总标题），目录和大纲才有根节点。" });
  }
}

function imageIssue(alt: string, i: number): LintIssue | null {
  if (!alt) {
    return { kind: "img-alt-missing", severity: "error", blockIdx: i, message: "有图片缺少替代文本（alt）", suggestion: "给这张图补一句 alt：说明它是什么、和上下文的关系。屏幕阅读器只能靠 alt 把图「读」出来。" };
  }
  if (/[/\\]/.test(alt) || /\.[A-Za-z0-9]{2,5}$/.test(alt)) {
    return { kind: "img-alt-filename", severity: "warn", blockIdx: i, message: `图片的 alt 是文件名（"${alt}"）`, suggestion: "把 alt 换成对图片内容的描述，例如「图 3-2 课堂勋章发放流程」。", excerpt: alt };
  }
  if (PLACEHOLDER_ALTS.has(alt.toLowerCase())) {
    return { kind: "img-alt-missing", severity: "warn", blockIdx: i, message: `图片的 alt 是占位文字（"${alt}"）`, suggestion: "「图片」这类占位词对读屏没有意义，换成对图片内容的描述。", excerpt: alt };
  }
  const length = chars(alt).length;
  if (length > 120) {
    return { kind: "img-alt-missing", severity: "info", blockIdx: i, message: `图片 alt 过长（${length} 字）`, suggestion: "alt 宜短（一两句话），细节放到正文正文里讲。", excerpt: head(alt, 40, true) };
  }
  return null;
}

/** The link entries of a block that are objects, with their fields read as text. */
function linksOf(b: LintBlock): { text: string; href: string }[] {
  if (!Array.isArray(b.links)) return [];
  return b.links
    .filter((l): l is Record<string, unknown> => !!l && typeof l === "object" && !Array.isArray(l))
    .map((l) => ({ text: str(l.text), href: str(l.href) }));
}

function linkIssue(link: { text: string; href: string }, i: number): LintIssue | null {
  const text = link.text.trim();
  if (!text) {
    return { kind: "link-vague", severity: "error", blockIdx: i, message: "有一段链接没有文字", suggestion: "链接必须带描述性文字；只放一个 URL 或图标，读屏用户无法理解它指向哪里。", ...(link.href ? { excerpt: link.href } : {}) };
  }
  if (VAGUE_LINKS.has(text.toLowerCase())) {
    return { kind: "link-vague", severity: "warn", blockIdx: i, message: `链接文案没有描述性（"${text}"）`, suggestion: `改成能独立表意的说法，例如「查看暑期盛典的活动流程」而不是「${text}」。`, excerpt: text };
  }
  if (/^https?:\/\//i.test(text)) {
    return { kind: "link-bare-url", severity: "info", blockIdx: i, message: "链接文案是裸 URL", suggestion: "把 URL 换成对目标页的描述，读屏时不会把一整串网址念出来。", excerpt: head(text, 50) };
  }
  return null;
}

const LIST_ITEM = /^\s*(?:[-*•·+]+|\d+\s*[.、)）]|[(（]\d+[)）])\s+\S/;
const ALIGN_GAP = /(?<=\S)[ \u3000]{2,}(?=\S)/g;

function fakeStructurePass(blocks: readonly LintBlock[], issues: LintIssue[]): void {
  const runs = {
    list: { start: -1, n: 0, test: (t: string) => LIST_ITEM.test(t) },
    table: { start: -1, n: 0, test: (t: string) => (t.match(ALIGN_GAP) ?? []).length >= 2 },
  };
  const close = (key: "list" | "table") => {
    const run = runs[key];
    if (run.n >= 2) {
      const excerpt = head(str(blocks[run.start].text), 40);
      issues.push(
        key === "list"
          ? { kind: "list-fake", severity: "info", blockIdx: run.start, message: `有 ${run.n} 个段落用符号模拟列表`, suggestion: "这些段落其实是列表项。在源文档里改用真正的列表结构（ul/ol），导出后缩进和间距才对，读屏也认得。", excerpt }
          : { kind: "table-fake", severity: "warn", blockIdx: run.start, message: `有 ${run.n} 个段落像在用等宽空格对齐表格`, suggestion: "这是用空格「画」出来的表格，导出后宽度一变就散架。改用真正的表格结构（带表头行）。", excerpt },
      );
    }
    run.start = -1;
    run.n = 0;
  };
  blocks.forEach((b, i) => {
    if (isImage(b)) return;
    const text = str(b.text);
    for (const key of ["list", "table"] as const) {
      const run = runs[key];
      if (b.type === "p" && run.test(text)) {
        if (run.n === 0) run.start = i;
        run.n++;
      } else close(key);
    }
  });
  close("list");
  close("table");
}

export function lintDocument(blocks: readonly LintBlock[], options: LintOptions = {}): LintResult {
  const issues: LintIssue[] = [];
  if (blocks.length) {
    headingPass(blocks, issues);
    blocks.forEach((b, i) => {
      if (!isImage(b)) return;
      const issue = imageIssue(str(b.alt).trim(), i);
      if (issue) issues.push(issue);
    });
    blocks.forEach((b, i) => {
      if (isImage(b)) return;
      for (const link of linksOf(b)) {
        const issue = linkIssue(link, i);
        if (issue) issues.push(issue);
      }
    });
    fakeStructurePass(blocks, issues);
  }
  if (options.isScanned) {
    issues.push({
      kind: "scanned-pdf",
      severity: "error",
      blockIdx: -1,
      message: options.format === "pdf" ? "这是扫描版 PDF，没有文字层" : "这本书没有可提取的文字层",
      suggestion: "扫描版导出后是纯图片 PDF：不能选字、不能搜索、不能复制。建议找电子版替换；若必须保留，请在导出前确认接受「只能看不能搜」。",
    });
  }
  issues.sort((a, b) => SEVERITY_RANK[b.severity] - SEVERITY_RANK[a.severity] || a.blockIdx - b.blockIdx);
  const penalty = issues.reduce((sum, issue) => sum + LINT_WEIGHTS[issue.severity], 0);
  return { issues, stats: statsOf(blocks), score: Math.max(0, 100 - penalty) };
}

function statsOf(blocks: readonly LintBlock[]): LintStats {
  const stats: LintStats = { blocks: blocks.length, headings: 0, images: 0, links: 0, words: 0 };
  for (const b of blocks) {
    if (isImage(b)) {
      stats.images++;
      continue;
    }
    if (HEADING_LEVEL[b.type]) stats.headings++;
    stats.links += linksOf(b).length;
    stats.words += chars(str(b.text).replace(/\s+/g, "")).length;
  }
  return stats;
}
