// The small Markdown of model answers: inline bold, italic and code; blocks of headings, lists, quotes,
// rules and paragraphs. Pure parsing; `MarkdownText` turns the result into React elements.

export type MarkdownBlockKind = "p" | "h" | "ul" | "ol" | "quote" | "hr";

export interface MarkdownBlock {
  kind: MarkdownBlockKind;
  /** heading level 1 to 6; 0 for the other kinds */
  level: number;
  lines: string[];
}

export type InlineToken = { kind: "text" | "strong" | "em" | "code"; text: string };

// Each token within one line, with non-empty content free of its delimiter; bold is tried before italic.
const INLINE = /\*\*([^*\r\n]+)\*\*|\*([^*\r\n]+)\*|`([^`\r\n]+)`/g;

/** A text cut into plain, bold, italic and inline-code pieces. */
export function renderInlineMarkdown(text: string): InlineToken[] {
  const s = String(text ?? "");
  const out: InlineToken[] = [];
  let at = 0;
  for (const m of s.matchAll(INLINE)) {
    if (m.index > at) out.push({ kind: "text", text: s.slice(at, m.index) });
    if (m[1] !== undefined) out.push({ kind: "strong", text: m[1] });
    else if (m[2] !== undefined) out.push({ kind: "em", text: m[2] });
    else out.push({ kind: "code", text: m[3] });
    at = m.index + m[0].length;
  }
  if (at < s.length) out.push({ kind: "text", text: s.slice(at) });
  return out;
}

const HEADING = /^(#{1,6})\s+(.+)$/;
const RULE = /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/;
const BULLET = /^\s*[-*•]\s+(.*)$/;
const NUMBERED = /^\s*\d+[.)]\s+(.*)$/;
const QUOTE = /^\s*>\s?(.*)$/;

/**
 * Blocks line by line. A blank line ends a paragraph but not a list or quote: an item or quote line joins
 * the block before it when that is of its kind. A paragraph line between two items starts a new list.
 */
export function parseMarkdownBlocks(text: string): MarkdownBlock[] {
  const blocks: MarkdownBlock[] = [];
  let paragraph: MarkdownBlock | null = null;
  const joinOrStart = (kind: MarkdownBlockKind, line: string) => {
    paragraph = null;
    const last = blocks[blocks.length - 1];
    if (last?.kind === kind) last.lines.push(line);
    else blocks.push({ kind, level: 0, lines: [line] });
  };
  for (const raw of String(text ?? "").split(/\r?\n/)) {
    const line = raw.replace(/\s+$/, "");
    if (!line.trim()) {
      paragraph = null;
      continue;
    }
    let m: RegExpExecArray | null;
    if ((m = HEADING.exec(line))) {
      paragraph = null;
      blocks.push({ kind: "h", level: m[1].length, lines: [m[2].trim()] });
    } else if (RULE.test(line)) {
      paragraph = null;
      blocks.push({ kind: "hr", level: 0, lines: [] });
    } else if ((m = BULLET.exec(line))) joinOrStart("ul", m[1].trim());
    else if ((m = NUMBERED.exec(line))) joinOrStart("ol", m[1].trim());
    else if ((m = QUOTE.exec(line))) joinOrStart("quote", m[1].trim());
    else if (paragraph) (paragraph as MarkdownBlock).lines.push(line.trim());
    else {
      paragraph = { kind: "p", level: 0, lines: [line.trim()] };
      blocks.push(paragraph);
    }
  }
  return blocks;
}

const bare = (s: string) => s.replace(/[#*\s]/g, "");

/** The text without its first line when that is a heading repeating the title (either containing the other). */
export function stripLeadingTitle(text: string, title: string): string {
  const s = String(text ?? "");
  const m = /^[ \t]*(#{1,6}[ \t]+[^\r\n]*)(?:\r?\n|$)\s*/.exec(s);
  if (!m) return s;
  const heading = bare(m[1]);
  const wanted = bare(String(title ?? ""));
  if (!heading || !wanted) return s;
  return heading === wanted || heading.includes(wanted) || wanted.includes(heading) ? s.slice(m[0].length) : s;
}
