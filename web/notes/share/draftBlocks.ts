// A post's text read as the long article's blocks: paragraphs, headings, quotes with their source lines,
// rules and image slots.

export interface DraftBlock {
  type: "note" | "image" | "rule" | "heading" | "quote";
  text: string;
  /** quotes only: the "—— 书 · 章" line under them */
  source?: string;
}

const IMAGE_LINE = /^!\[([^\]]*)\](\(.*\))?$/;
const RULE_LINE = /^[-*_]{3,}$/;
const HEADING_LINE = /^#{1,6}\s*(.+)$/;
const SOURCE_LINE = /^\s*[—\-–]{1,2}\s*([^\s—\-–].*)$/;

/** A line that names a quote's source: one or two dashes, then text, at most 60 characters in all. The text
 *  starts after the dashes, so a bare "——" or a rule ("---") under a quote is no source. */
export const isSourceLine = (line: string) => Array.from(line).length <= 60 && SOURCE_LINE.test(line);

export function parseDraftBlocks(text: string): DraftBlock[] {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  const blocks: DraftBlock[] = [];
  let buffer: string[] = [];
  const flush = () => {
    const joined = buffer.join("").trim();
    if (joined) blocks.push({ type: "note", text: joined });
    buffer = [];
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].trim();
    let m: RegExpExecArray | null;
    if (!line) flush();
    else if ((m = IMAGE_LINE.exec(line))) {
      flush();
      blocks.push({ type: "image", text: m[1].trim() });
    } else if (RULE_LINE.test(line)) {
      flush();
      blocks.push({ type: "rule", text: "" });
    } else if ((m = HEADING_LINE.exec(line))) {
      flush();
      blocks.push({ type: "heading", text: m[1].trim() });
    } else if (line.startsWith(">")) {
      flush();
      const parts: string[] = [];
      while (i < lines.length && lines[i].trim().startsWith(">")) parts.push(lines[i++].trim().replace(/^> ?/, ""));
      i--;
      const quote = parts.join("").trim();
      if (!quote) continue;
      const next = lines[i + 1]?.trim() ?? "";
      let source: string | undefined;
      if (next && isSourceLine(next)) {
        source = SOURCE_LINE.exec(next)![1].trim();
        i++;
      }
      blocks.push(source ? { type: "quote", text: quote, source } : { type: "quote", text: quote });
    } else buffer.push(line);
  }
  flush();
  return blocks;
}

/** The number of image markers in a text. */
export const countImageMarkers = (text: string) => parseDraftBlocks(text).filter((b) => b.type === "image").length;
