// A small line-based Markdown reader: the text stays, the markup goes. Headings become h1–h3 blocks and the
// table of contents, code blocks and block quotes become quote blocks, list items and table rows
// paragraphs, a thematic break a small ornament. Links, images and HTML stay as written (never markup).
import type { BookBlock, TocNode } from "../types";

export interface MarkdownHeading {
  level: number;
  title: string;
  blockIdx: number;
}

export const EMPTY_MARKDOWN = "（这个 Markdown 文件没有可显示的内容）";
export const ORNAMENT = "◆ ◆ ◆";

const ESCAPE = /\\([\\`*_{}[\]()#+\-.!~|>])/g;
const unescape = (s: string) => s.replace(ESCAPE, "$1");

// Inline markup off: code spans set aside first (given back with their inner text), then double and single
// asterisks and underscores, then double tildes.
export function stripInline(s: string): string {
  const spans: string[] = [];
  let t = s.replace(/`([^`]+)`/g, (_, inner: string) => `\u0000${spans.push(inner) - 1}\u0000`);
  t = t.replace(/\*\*(.+?)\*\*/g, "$1").replace(/__(.+?)__/g, "$1");
  t = t.replace(/(^|[^*_])\*([^*]+)\*/g, "$1$2").replace(/(^|[^*_])_([^_]+)_/g, "$1$2");
  t = t.replace(/~~(.+?)~~/g, "$1");
  return t.replace(/\u0000(\d+)\u0000/g, (_, i: string) => spans[Number(i)]);
}

const clean = (s: string) => stripInline(unescape(s)).trim();

const FENCE = /^\s*(`{3,}|~{3,})/;
const ATX = /^(#{1,6})\s+(.*?)(?:\s+#+)?\s*$/;
const BREAK = /^([-*_])(?:\s*\1){2,}$/;
const DELIMITER_ROW = /^\s*\|?\s*:?-+:?\s*(?:\|\s*:?-+:?\s*)*\|?\s*$/;
const QUOTE = /^ {0,3}> ?(.*)$/;
const TASK = /^\s*[-*+]\s+\[([ xX])\]\s+(.*)$/;
const BULLET = /^\s*[-*+]\s+(.*)$/;
const ORDERED = /^\s*(\d+)[.)]\s+(.*)$/;
const blank = (s: string) => s.trim() === "";

function tableRow(line: string): string {
  let t = line.trim();
  if (t.startsWith("|")) t = t.slice(1);
  if (t.endsWith("|")) t = t.slice(0, -1);
  return clean(t.split("|").map((c) => c.trim()).join(" | "));
}

export function parseMarkdown(text: string): { blocks: BookBlock[]; toc: MarkdownHeading[] } {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  const blocks: BookBlock[] = [];
  const toc: MarkdownHeading[] = [];
  let para: string[] = [];
  const add = (type: "p" | "h1" | "h2" | "h3" | "quote", t: string) => blocks.push({ type, text: t });
  const heading = (level: number, title: string) => {
    toc.push({ level, title, blockIdx: blocks.length });
    add(level === 1 ? "h1" : level === 2 ? "h2" : "h3", title);
  };
  const flush = () => {
    const t = clean(para.join(" "));
    para = [];
    if (t) add("p", t);
  };

  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (blank(line)) {
      flush();
      continue;
    }
    const fence = FENCE.exec(line);
    if (fence) {
      flush();
      const mark = fence[1][0];
      const body: string[] = [];
      for (i++; i < lines.length; i++) {
        const close = FENCE.exec(lines[i]);
        if (close && close[1][0] === mark && close[1].length >= fence[1].length) break;
        body.push(lines[i]);
      }
      while (body.length && blank(body[0])) body.shift();
      while (body.length && blank(body[body.length - 1])) body.pop();
      for (const b of body) if (!blank(b)) add("quote", b.trimEnd());
      continue;
    }
    const atx = ATX.exec(line);
    if (atx) {
      const title = stripInline(atx[2]).trim();
      if (title) {
        flush();
        heading(atx[1].length, title);
        continue;
      }
    }
    if (BREAK.test(line.trim())) {
      flush();
      add("quote", ORNAMENT);
      continue;
    }
    if (line.includes("|") && i + 1 < lines.length && DELIMITER_ROW.test(lines[i + 1])) {
      flush();
      const head = tableRow(line);
      if (head) add("p", head);
      for (i += 2; i < lines.length && lines[i].includes("|") && !blank(lines[i]); i++) {
        const row = tableRow(lines[i]);
        if (row) add("p", row);
      }
      i--;
      continue;
    }
    if (QUOTE.test(line)) {
      flush();
      const parts: string[] = [];
      for (; i < lines.length; i++) {
        const q = QUOTE.exec(lines[i]);
        if (!q) break;
        parts.push(q[1]);
      }
      i--;
      const t = clean(parts.join(" "));
      if (t) add("quote", t);
      continue;
    }
    const task = TASK.exec(line);
    const bullet = task ? null : BULLET.exec(line);
    const ordered = task || bullet ? null : ORDERED.exec(line);
    if (task || bullet || ordered) {
      flush();
      const t = task
        ? (task[1] === " " ? "☐ " : "☑ ") + task[2]
        : bullet
          ? "· " + bullet[1]
          : ordered![1] + ". " + ordered![2];
      add("p", clean(t));
      continue;
    }
    const next = i + 1 < lines.length ? lines[i + 1].trim() : "";
    if (!line.startsWith(" ") && (/^=+$/.test(next) || /^-{3,}$/.test(next))) {
      flush();
      const t = clean(line);
      if (t) heading(next[0] === "=" ? 1 : 2, t);
      i++;
      continue;
    }
    para.push(line);
  }
  flush();
  if (!blocks.length) add("p", EMPTY_MARKDOWN);
  return { blocks, toc };
}

/** Headings nested by level: each under the nearest earlier heading of a lower level. */
export function buildTree(headings: readonly MarkdownHeading[]): TocNode[] {
  const roots: TocNode[] = [];
  const stack: TocNode[] = [];
  for (const h of headings) {
    const node: TocNode = { title: h.title, blockIndex: h.blockIdx, children: [], level: h.level };
    while (stack.length && stack[stack.length - 1].level! >= h.level) stack.pop();
    (stack.length ? stack[stack.length - 1].children : roots).push(node);
    stack.push(node);
  }
  return roots;
}
