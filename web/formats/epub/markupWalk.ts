// A chapter's blocks read straight from its markup, for chapters that are plain well-formed XHTML, without
// building a document: a long novel's chapters as documents left the page's engine tens of thousands of
// elements to collect, in sweeps of hundreds of milliseconds on the main thread. The reading is the block
// walk's (`walkBlocks` after `cleanChapter`) on a small tree of the body; markup that a document would read
// differently or not at all (entities other than XML's own, prefixed element names, undeclared attribute
// prefixes, duplicate or unquoted attributes, stray "<" or "&", a DTD with declarations, anything that is
// not well-formed) gives null, and the chapter is read as a document instead.
import { cleanBlockText, linkOfText, type BlockRules, type Extracted, type ImageStep } from "../html/extract";
import type { BlockLink, TextBlock, TextBlockType } from "../types";

interface MarkupElement {
  name: string;
  attributes: Map<string, string>;
  children: MarkupNode[];
}
type MarkupNode = MarkupElement | string;

// comments, CDATA sections, processing instructions, the doctype, and tags
const TOKEN = /<!--([\s\S]*?)-->|<!\[CDATA\[([\s\S]*?)\]\]>|<\?[\s\S]*?\?>|<!DOCTYPE[^>[]*>|<(\/?)([A-Za-z_][\w.-]*)((?:\s+[^\s=>/<]+\s*=\s*(?:"[^"<]*"|'[^'<]*'))*)\s*(\/?)>|</g;
const ATTRIBUTE = /\s+([^\s=>/<]+)\s*=\s*(?:"([^"<]*)"|'([^'<]*)')/g;
const REFERENCE = /&(?:#([0-9]+)|#x([0-9a-fA-F]+)|([A-Za-z_][\w.-]*));|&/g;
const NAMED: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };
// characters XML 1.0 does not allow in a document
const NOT_XML = /[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]/;
/** Removed before the walk with everything inside (by exact name, as `cleanChapter` does). */
const REMOVED = new Set(["style", "script", "noscript", "template"]);

class NotPlain extends Error {}

/** Text with its references replaced; throws NotPlain where a document would not read it so. */
function decodeText(raw: string): string {
  if (NOT_XML.test(raw) || raw.includes("]]>")) throw new NotPlain();
  if (!raw.includes("&")) return raw.replace(/\r\n?/g, "\n");
  return raw.replace(/\r\n?/g, "\n").replace(REFERENCE, (whole, dec?: string, hex?: string, name?: string) => {
    if (name !== undefined) {
      const c = NAMED[name];
      if (c === undefined) throw new NotPlain();
      return c;
    }
    if (dec === undefined && hex === undefined) throw new NotPlain(); // a bare "&"
    const code = dec !== undefined ? parseInt(dec, 10) : parseInt(hex!, 16);
    const ok = code === 0x9 || code === 0xa || code === 0xd || (code >= 0x20 && code <= 0xd7ff) || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
    if (!ok) throw new NotPlain();
    return String.fromCodePoint(code);
  });
}

/** An attribute value as a document holds it: white space characters as spaces, references replaced. */
const attributeValue = (raw: string) => decodeText(raw.replace(/\r\n?/g, " ").replace(/[\t\n]/g, " "));

/** The body of a plain chapter as a tree (removed elements and line breaks already dealt with), or null. */
function parseBody(text: string): MarkupElement | null {
  const stack: { el: MarkupElement; prefixes: Set<string>; removed: boolean }[] = [];
  let body: MarkupElement | null = null;
  let seenRoot = false;
  let last = 0;
  const text$ = (raw: string) => {
    if (!raw) return;
    if (!stack.length) {
      if (raw.trim()) throw new NotPlain(); // text outside the root element
      return;
    }
    const top = stack[stack.length - 1];
    const t = decodeText(raw);
    if (!top.removed) top.el.children.push(t);
  };
  TOKEN.lastIndex = 0;
  for (let m = TOKEN.exec(text); m; m = TOKEN.exec(text)) {
    text$(text.slice(last, m.index));
    last = m.index + m[0].length;
    const [whole, comment, cdata, closing, name, attributes, selfClosing] = m;
    if (whole === "<") throw new NotPlain(); // a "<" that starts no markup
    if (comment !== undefined) {
      if (comment.includes("--") || comment.endsWith("-")) throw new NotPlain();
      continue;
    }
    if (cdata !== undefined) {
      if (!stack.length) throw new NotPlain();
      const top = stack[stack.length - 1];
      if (NOT_XML.test(cdata)) throw new NotPlain();
      if (!top.removed) top.el.children.push(cdata.replace(/\r\n?/g, "\n"));
      continue;
    }
    if (name === undefined) {
      // the doctype only before the root element, the XML declaration only at the very start
      if (whole.startsWith("<!") && seenRoot) throw new NotPlain();
      if (/^<\?xml[\s?]/i.test(whole) && m.index > 0) throw new NotPlain();
      continue;
    }
    if (name.includes(":")) throw new NotPlain();
    if (closing) {
      const top = stack.pop();
      if (!top || top.el.name !== name || attributes || selfClosing) throw new NotPlain();
      continue;
    }
    if (!stack.length && seenRoot) throw new NotPlain(); // a second root element
    seenRoot = true;
    const parent = stack[stack.length - 1];
    const attrs = new Map<string, string>();
    let prefixes = parent?.prefixes ?? new Set(["xml", "xmlns"]);
    ATTRIBUTE.lastIndex = 0;
    for (let a = ATTRIBUTE.exec(attributes); a; a = ATTRIBUTE.exec(attributes)) {
      const attr = a[1];
      if (attrs.has(attr)) throw new NotPlain();
      attrs.set(attr, attributeValue(a[2] ?? a[3]));
      if (attr.startsWith("xmlns:")) prefixes = new Set([...prefixes, attr.slice(6)]);
    }
    for (const attr of attrs.keys()) {
      const colon = attr.indexOf(":");
      if (colon >= 0 && (colon === 0 || attr.indexOf(":", colon + 1) >= 0 || !prefixes.has(attr.slice(0, colon)))) throw new NotPlain();
    }
    const el: MarkupElement = { name, attributes: attrs, children: [] };
    const removed =
      (parent?.removed ?? false) || REMOVED.has(name) || attrs.has("hidden") || /display\s*:\s*none/i.test(attrs.get("style") ?? "");
    if (name === "body" && !body) {
      if (removed) throw new NotPlain(); // the walk would start at the root instead
      body = el;
    }
    if (!removed && parent) parent.el.children.push(name === "br" ? " " : el);
    if (!selfClosing) stack.push({ el, prefixes, removed: removed || name === "br" });
  }
  text$(text.slice(last));
  if (stack.length || !seenRoot) throw new NotPlain();
  return body;
}

const upper = (el: MarkupElement) => el.name.toUpperCase();

/** The element's text, leaving out skipped elements; with `links`, the links inside it (skipped ones too). */
function readText(el: MarkupElement, skipped: ReadonlySet<string>, links: MarkupElement[] | null, inSkipped = false): string {
  let out = "";
  for (const c of el.children) {
    if (typeof c === "string") {
      if (!inSkipped) out += c;
      continue;
    }
    if (links && c.name === "a") links.push(c);
    const skip = inSkipped || skipped.has(upper(c));
    if (!skip || links) out += readText(c, skipped, links, skip);
  }
  return out;
}

/** Every text inside the element (its text content). */
function textContent(el: MarkupElement): string {
  let out = "";
  for (const c of el.children) out += typeof c === "string" ? c : textContent(c);
  return out;
}

/** Whether an element that makes a block of its own is inside `el`. */
function holdsStructural(el: MarkupElement, structural: ReadonlySet<string>): boolean {
  for (const c of el.children) if (typeof c !== "string" && (structural.has(c.name) || holdsStructural(c, structural))) return true;
  return false;
}

/**
 * The blocks of a plain chapter's body, read as `walkBlocks` reads the chapter's cleaned document; null when
 * the chapter is not plain well-formed XHTML (then it is read as a document).
 */
export function walkMarkup(text: string, onImage: ImageStep, rules: BlockRules, onId?: (id: string, blockIndex: number) => void): Extracted | null {
  let body: MarkupElement | null;
  try {
    body = parseBody(text);
  } catch (err) {
    if (err instanceof NotPlain) return null;
    throw err;
  }
  if (!body) return null;
  const out: Extracted = { blocks: [], headings: [] };
  const { skipped } = rules;
  const structural = new Set(rules.structural.split(",").map((s) => s.trim()));
  const mark = (el: MarkupElement) => {
    const id = onId && el.attributes.get("id");
    if (id) onId(id, out.blocks.length);
  };
  const textBlock = (type: TextBlockType, el: MarkupElement): TextBlock | null => {
    const found: MarkupElement[] = [];
    const blockText = cleanBlockText(readText(el, skipped, found));
    if (!blockText) return null;
    const links = found.map((a) => linkOfText(textContent(a), a.attributes.get("href") ?? "")).filter((l): l is BlockLink => l !== null);
    return links.length ? { type, text: blockText, links } : { type, text: blockText };
  };
  const visit = (el: MarkupElement): void => {
    const tag = upper(el);
    if (skipped.has(tag)) return;
    if (tag === "IMG") {
      const source = el.attributes.get("src") || el.attributes.get("data-src") || "";
      if (source) onImage(source, el.attributes.get("alt") ?? "", out.blocks);
      return;
    }
    if (tag === "PRE" && rules.preLines) {
      const pre = textContent(el);
      if (!pre.trim()) return;
      mark(el);
      for (const line of pre.split("\n")) if (line.trim()) out.blocks.push({ type: "quote", text: line.trim() });
      return;
    }
    const heading = rules.headings[tag];
    const ownBlock = heading !== undefined || rules.textBlocks.has(tag);
    if (ownBlock || !holdsStructural(el, structural)) {
      const block = textBlock(heading ? heading.type : ownBlock && tag === "BLOCKQUOTE" ? "quote" : "p", el);
      if (!block) return;
      mark(el);
      if (heading) out.headings.push({ level: heading.level, title: block.text, blockIndex: out.blocks.length });
      out.blocks.push(block);
      return;
    }
    mark(el);
    for (const c of el.children) if (typeof c !== "string") visit(c);
  };
  for (const c of body.children) if (typeof c !== "string") visit(c);
  return out;
}
