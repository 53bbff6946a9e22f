// Turning plain text into blocks: headings, bullets and paragraphs rejoined from hard-wrapped lines.
// The work can run in steps of a few lines; a step may end inside an open paragraph (it is appended once
// it closes), so the result is the same however it is divided, and a large book shows its first pages
// before the rest is built, whether or not its text has blank lines.
import type { BookBlock, TocNode } from "../types";
import { classifyHeading, normalizePunctuation, normalizeTxt } from "./text";

export interface TxtBuildOptions {
  punctuation?: string;
  mergeSoftReturns?: boolean;
}

const MD_HEADING = /^(#{1,3})\s+(\S.*)$/;
const BULLET = /^[-*]\s+(\S.*)$/;
const SENTENCE_END = new Set(["。", "！", "？", "!", "?", ".", "…", "）", "】", "」", "』", '"', "'"]);
const WS_RUN = /\s+/g;

const PIECE = 65_536;
/** The first piece is short: the first pages need little text, and cleaning it comes before them. */
const FIRST_PIECE = 8_192;

/** Text given a stretch at a time (a file decoded as it is read); null once it has all been given. */
export type TextChunks = () => string | null;

/**
 * The normalised lines of a text, cleaned a piece at a time as they are reached. Pieces end just after a
 * line feed, so a CR LF pair is never cut and every rule of the cleaning stays within a line.
 */
class LazyLines {
  private lines: string[] = [];
  /** Text taken from the source and not yet cleaned, and how far it is known to hold no line feed. */
  private rest = "";
  private scanned = 0;
  private ended = false;
  private piece = FIRST_PIECE;
  private readonly source: TextChunks;

  constructor(text: string | TextChunks) {
    let whole: string | null = typeof text === "string" ? text : null;
    this.source =
      typeof text === "string"
        ? () => {
            const t = whole;
            whole = null;
            return t;
          }
        : text;
  }

  has(i: number): boolean {
    while (i >= this.lines.length && !(this.ended && !this.rest)) this.more();
    if (i < this.lines.length) return true;
    // The text's last line (possibly empty) exists once the whole text is read.
    return i === this.lines.length && this.tail;
  }

  at(i: number): string {
    return this.has(i) ? (this.lines[i] ?? "") : "";
  }

  /** The latest cleaned piece ended with a line feed. */
  private endsWithLf = false;

  /** True when the text ended with a line feed: split() gives one more, empty, line. */
  private get tail(): boolean {
    return this.ended && !this.rest && this.endsWithLf;
  }

  private more(): void {
    // Take text until a line feed stands at least a piece's length in, or the source ends.
    let cut = -1;
    for (;;) {
      cut = this.rest.indexOf("\n", Math.max(this.scanned, this.piece));
      if (cut >= 0 || this.ended) break;
      this.scanned = Math.max(this.scanned, this.rest.length);
      const chunk = this.source();
      if (chunk === null) this.ended = true;
      else this.rest += chunk;
    }
    const end = cut >= 0 ? cut + 1 : this.rest.length;
    if (end === 0) return;
    const piece = normalizeTxt(this.rest.slice(0, end));
    this.rest = this.rest.slice(end);
    this.scanned = 0;
    this.piece = PIECE;
    const parts = piece.split("\n");
    if (piece.endsWith("\n")) parts.pop();
    for (const p of parts) this.lines.push(p);
    this.endsWithLf = piece.endsWith("\n");
  }
}

export interface TxtContent {
  blocks: BookBlock[];
  toc: TocNode[];
}

/**
 * Builds into `out`, yielding before a line once at least `stepLines` lines were taken since the last
 * yield; blocks and TOC nodes only ever get appended, each one finished.
 */
export function* buildTxtSteps(text: string | TextChunks, options: TxtBuildOptions, out: TxtContent, stepLines = 100): Generator<void, void> {
  const novel = (options.punctuation ?? "novel") === "novel";
  const merge = options.mergeSoftReturns ?? true;
  const lines = new LazyLines(text);
  const { blocks, toc } = out;
  let buffer: string[] = [];
  let mark = 0;

  const flush = () => {
    if (!buffer.length) return;
    const para = buffer.join(" ").replace(WS_RUN, " ").trim();
    buffer = [];
    if (para) blocks.push({ type: "p", text: novel ? normalizePunctuation(para) : para });
  };
  const heading = (type: "h1" | "h2" | "h3", title: string) => {
    flush();
    toc.push({ title, blockIndex: blocks.length, children: [] });
    blocks.push({ type, text: title });
  };
  /** Rules b and c: a Markdown-style or classified heading, as a block type and title. */
  const headingOf = (t: string): ["h1" | "h2" | "h3", string] | null => {
    const md = MD_HEADING.exec(t);
    if (md) return [`h${md[1].length}` as "h1" | "h2" | "h3", md[2].trim()];
    const c = classifyHeading(t);
    return c ? [c.level === 1 ? "h1" : "h2", c.title] : null;
  };

  for (let i = 0; lines.has(i); ) {
    if (i - mark >= stepLines) {
      mark = i;
      yield;
    }
    const raw = lines.at(i);
    const t = raw.trim();
    if (!t) {
      flush();
      i++;
      continue;
    }
    const h = headingOf(t);
    if (h) {
      heading(h[0], h[1]);
      i++;
      continue;
    }
    const bullet = BULLET.exec(t);
    if (bullet) {
      if (buffer.length) buffer[buffer.length - 1] += " • " + bullet[1];
      else buffer.push("• " + bullet[1]);
      i++;
      continue;
    }
    if (!merge) {
      flush();
      buffer.push(t);
      flush();
      i++;
      continue;
    }
    buffer.push(t);
    let last = t;
    i++;
    while (lines.has(i) && !SENTENCE_END.has(last[last.length - 1])) {
      const nextRaw = lines.at(i);
      const next = nextRaw.trim();
      if (!next || headingOf(next) || BULLET.test(next) || nextRaw[0] === " " || nextRaw[0] === "\t") break;
      buffer.push(next);
      last = next;
      i++;
    }
    flush();
  }
  flush();
}
