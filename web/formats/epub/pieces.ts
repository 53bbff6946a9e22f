// A long chapter read in pieces: its body is cut between top-level elements into documents of their own, each
// with the chapter's prolog (XML declaration, doctype, root and head) and body tag, so that no single parse
// holds the page's main thread for long. The blocks read from the pieces in order are the chapter's blocks,
// as the block walk visits the body's elements one by one. A chapter whose markup the cut cannot follow is
// left whole.

/** Chapters shorter than this are read whole. */
export const PIECE_MIN_CHARS = 12_000;

const BODY_OPEN = /<body(?:\s[^>]*)?>/i;
// comments, CDATA sections, processing instructions, and tags (attribute values may hold ">")
const TOKEN = /<!--[\s\S]*?-->|<!\[CDATA\[[\s\S]*?\]\]>|<\?[\s\S]*?\?>|<(\/?)([A-Za-z][\w:.-]*)((?:\s+[^\s=>/]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'>]+))?)*)\s*(\/?)>/g;
// elements whose content is text that may contain "<"
const RAW = new Set(["script", "style"]);

/**
 * The chapter as one or more documents of about `size` characters of body each, cut only between elements
 * that are direct children of its body; the chapter itself when it is short or its markup is not followed.
 */
export function chapterPieces(text: string, size: number, minChars: number = PIECE_MIN_CHARS): string[] {
  if (text.length < minChars) return [text];
  const open = BODY_OPEN.exec(text);
  if (!open) return [text];
  const bodyStart = open.index + open[0].length;
  const prolog = text.slice(0, bodyStart);
  const cuts: number[] = [];
  let depth = 0;
  let last = bodyStart;
  let end = -1;
  let lowered = "";
  TOKEN.lastIndex = bodyStart;
  for (let m = TOKEN.exec(text); m; m = TOKEN.exec(text)) {
    const [whole, closing, name, , selfClosing] = m;
    if (!name) continue; // comment, CDATA, instruction
    const lower = name.toLowerCase();
    if (closing) {
      if (depth === 0) {
        if (lower !== "body") return [text];
        end = m.index;
        break;
      }
      depth--;
    } else if (!selfClosing) {
      if (RAW.has(lower)) {
        // skip to the element's end: its text is not markup
        lowered ||= text.toLowerCase();
        const close = lowered.indexOf(`</${lower}`, m.index + whole.length);
        if (close < 0) return [text];
        TOKEN.lastIndex = close;
      }
      depth++;
      continue;
    }
    if (depth === 0 && m.index + whole.length - last >= size) {
      last = m.index + whole.length;
      cuts.push(last);
    }
  }
  if (end < 0 || depth !== 0) return [text];
  if (cuts.length && cuts[cuts.length - 1] >= end - size / 4) cuts.pop(); // no tiny last piece
  if (!cuts.length) return [text];
  const bounds = [bodyStart, ...cuts, end];
  // every piece ends as the chapter does: the body's end tag and what follows it
  const tail = text.slice(end);
  return bounds.slice(1).map((b, i) => prolog + text.slice(bounds[i], b) + tail);
}
