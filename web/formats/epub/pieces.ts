// A long chapter read in pieces: its body is cut between elements into documents of their own, each with the
// chapter's prolog (XML declaration, doctype, root and head) and body tag, so that no single parse holds the
// page's main thread for long. A cut may fall inside wrapping elements (a chapter is often one <section> or
// <div> around its paragraphs): the piece before it closes them and the piece after opens them again, without
// their ids. Such a cut is made only where the block walk reads the halves as it reads the whole: every
// element cut through is a container of blocks, and each half of it still holds one. The blocks read from
// the pieces in order are then the chapter's blocks, and its anchors the chapter's. A chapter whose markup
// the cut cannot follow is left whole.
import type { BlockRules } from "../html/extract";
import { EPUB_RULES } from "./rules";

/** Chapters shorter than this are read whole. */
export const PIECE_MIN_CHARS = 12_000;

const BODY_OPEN = /<body(?:\s[^>]*)?>/i;
// comments, CDATA sections, processing instructions, and tags (attribute values may hold ">")
const TOKEN = /<!--[\s\S]*?-->|<!\[CDATA\[[\s\S]*?\]\]>|<\?[\s\S]*?\?>|<(\/?)([A-Za-z][\w:.-]*)((?:\s+[^\s=>/]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'>]+))?)*)\s*(\/?)>/g;
const ATTRIBUTE = /\s+([^\s=>/]+)(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'>]+))?/g;
// elements whose content is text that may contain "<"
const RAW = new Set(["script", "style"]);
// elements that never have content (HTML writes them without "/>")
const VOID = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"]);
// removed before the walk, or possibly so (a hidden attribute, an inline style): nothing inside them counts
const REMOVED = new Set(["script", "style", "noscript", "template"]);
const MAYBE_HIDDEN = /^(?:hidden|style)$/i;

interface Element {
  /** The name as written, for its end tag. */
  name: string;
  /** The attributes as written. */
  attributes: string;
  openEnd: number;
  closeStart: number;
  parent: number;
  /** The walk reads its children one by one (it is not a block, and holds one). */
  container: boolean;
  /** Removed before the walk, or inside such an element. */
  inert: boolean;
  /** Makes a block of its own (or holds its text as one). */
  kind: "block" | "other";
}

/** A place between elements, and the innermost element open there (−1: the body). */
interface Boundary {
  at: number;
  parent: number;
}

const localName = (name: string) => name.slice(name.indexOf(":") + 1).toLowerCase();

/** Lower-case local names of the elements that make blocks of their own, and of those read as one block. */
function namesOf(rules: BlockRules) {
  const structural = new Set(rules.structural.split(",").map((s) => s.trim().toLowerCase()));
  const blocks = new Set([...rules.textBlocks, ...Object.keys(rules.headings), "IMG"].map((s) => s.toLowerCase()));
  const skipped = new Set([...rules.skipped].map((s) => s.toLowerCase()));
  return { structural, blocks, skipped };
}

/**
 * The chapter as one or more documents of about `size` characters of body each, cut only between elements;
 * the chapter itself when it is short or its markup is not followed.
 */
export function chapterPieces(text: string, size: number, minChars: number = PIECE_MIN_CHARS, rules: BlockRules = EPUB_RULES): string[] {
  if (text.length < minChars) return [text];
  const open = BODY_OPEN.exec(text);
  if (!open) return [text];
  const bodyStart = open.index + open[0].length;
  const names = namesOf(rules);
  const elements: Element[] = [];
  const boundaries: Boundary[] = [];
  /** Where each element that makes a block and is read by the walk starts, in order. */
  const blockStarts: number[] = [];
  const stack: number[] = [];
  let end = -1;
  let lowered = "";
  TOKEN.lastIndex = bodyStart;
  for (let m = TOKEN.exec(text); m; m = TOKEN.exec(text)) {
    const [whole, closing, name, attributes, selfClosing] = m;
    if (!name) continue; // comment, CDATA, instruction
    const lower = localName(name);
    const parent = stack.length ? stack[stack.length - 1] : -1;
    const tagEnd = m.index + whole.length;
    if (closing) {
      if (VOID.has(lower)) continue;
      if (parent < 0) {
        if (lower !== "body") return [text];
        end = m.index;
        break;
      }
      const el = elements[parent];
      if (el.name !== name) return [text];
      el.closeStart = m.index;
      stack.pop();
      boundaries.push({ at: tagEnd, parent: stack.length ? stack[stack.length - 1] : -1 });
      continue;
    }
    const inert =
      (parent >= 0 && elements[parent].inert) ||
      REMOVED.has(lower) ||
      names.skipped.has(lower) ||
      [...attributes.matchAll(ATTRIBUTE)].some((a) => MAYBE_HIDDEN.test(a[1]));
    if (names.structural.has(lower) && !inert) blockStarts.push(m.index);
    if (selfClosing || VOID.has(lower)) {
      boundaries.push({ at: tagEnd, parent });
      continue;
    }
    elements.push({ name, attributes, openEnd: tagEnd, closeStart: -1, parent, container: false, inert, kind: names.blocks.has(lower) ? "block" : "other" });
    stack.push(elements.length - 1);
    if (RAW.has(lower)) {
      // skip to the element's end: its text is not markup
      lowered ||= text.toLowerCase();
      const close = lowered.indexOf(`</${lower}`, tagEnd);
      if (close < 0) return [text];
      TOKEN.lastIndex = close;
    }
  }
  if (end < 0 || stack.length) return [text];

  /** Whether an element that makes a block starts in [from, to). */
  const blockWithin = (from: number, to: number): boolean => {
    let lo = 0;
    let hi = blockStarts.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (blockStarts[mid] < from) lo = mid + 1;
      else hi = mid;
    }
    return lo < blockStarts.length && blockStarts[lo] < to;
  };
  for (const el of elements) el.container = !el.inert && el.kind === "other" && blockWithin(el.openEnd, el.closeStart);
  const chainOf = (parent: number): Element[] => {
    const chain: Element[] = [];
    for (let e = parent; e >= 0; e = elements[e].parent) chain.push(elements[e]);
    return chain;
  };

  const cuts: Boundary[] = [];
  let last = bodyStart;
  for (const b of boundaries) {
    if (b.at - last < size) continue;
    const chain = chainOf(b.parent);
    if (chain.every((el) => el.container && blockWithin(Math.max(el.openEnd, last), b.at) && blockWithin(b.at, el.closeStart))) {
      cuts.push(b);
      last = b.at;
    }
  }
  if (cuts.length && cuts[cuts.length - 1].at >= end - size / 4) cuts.pop(); // no tiny last piece
  if (!cuts.length) return [text];

  const prolog = text.slice(0, bodyStart);
  // every piece ends as the chapter does: the body's end tag and what follows it
  const tail = text.slice(end);
  const reopen = (chain: Element[]) =>
    chain
      .reverse()
      .map((el) => `<${el.name}${el.attributes.replace(ATTRIBUTE, (a, attr: string) => (localName(attr) === "id" ? "" : a))}>`)
      .join("");
  const close = (chain: Element[]) => chain.map((el) => `</${el.name}>`).join("");
  const bounds: Boundary[] = [{ at: bodyStart, parent: -1 }, ...cuts, { at: end, parent: -1 }];
  return bounds.slice(1).map((b, i) => prolog + reopen(chainOf(bounds[i].parent)) + text.slice(bounds[i].at, b.at) + close(chainOf(b.parent)) + tail);
}
