// From a parsed HTML document to blocks: page furniture is removed, the element holding the main text is
// chosen, and a depth-first walk turns block-level elements into blocks. Images are handed to a callback
// that appends their blocks.
import type { BlockLink, BookBlock } from "../types";

export const BOILERPLATE_WORDS = new Set([
  "comment", "disqus", "advert", "adsbygoogle", "sidebar", "breadcrumb", "newsletter", "subscribe", "share", "social",
  "related", "recommend", "promo", "banner", "pager", "pagination", "menu", "toolbar", "widget", "ads", "ad", "comments",
]);

const MAIN_SELECTORS = ["article", "main", '[role="main"]', ".post-content", ".entry-content", ".article-content", ".post-body", ".article-body", "#content", ".content"];

/** Which elements a block walk skips, which make headings and text blocks, and which a paragraph holds. */
export interface BlockRules {
  /** Tag names (upper case) skipped with everything inside. */
  skipped: ReadonlySet<string>;
  headings: Readonly<Record<string, { type: "h1" | "h2" | "h3"; level: number }>>;
  /** Tag names of elements that make one text block ("quote" for BLOCKQUOTE, else "p"). */
  textBlocks: ReadonlySet<string>;
  /** Selector of the elements that make blocks of their own: a container holding none is one paragraph. */
  structural: string;
  /** PRE makes one quote per non-blank line (else it is an ordinary container). */
  preLines: boolean;
}

/** Web pages: page furniture (navigation, forms, media) is skipped, all six heading levels count. */
export const HTML_RULES: BlockRules = {
  skipped: new Set(
    "STYLE SCRIPT NOSCRIPT TEMPLATE HEAD TITLE META LINK IFRAME FRAME FRAMESET OBJECT EMBED APPLET FORM BUTTON SELECT INPUT TEXTAREA LABEL DIALOG VIDEO AUDIO SOURCE TRACK SVG CANVAS MAP NAV HEADER FOOTER ASIDE".split(" "),
  ),
  headings: {
    H1: { type: "h1", level: 1 },
    H2: { type: "h2", level: 2 },
    H3: { type: "h3", level: 3 },
    H4: { type: "h3", level: 4 },
    H5: { type: "h3", level: 5 },
    H6: { type: "h3", level: 6 },
  },
  textBlocks: new Set(["P", "BLOCKQUOTE", "LI", "DT", "DD", "FIGCAPTION", "TD", "TH"]),
  structural: "p, blockquote, li, dt, dd, figcaption, td, th, h1, h2, h3, h4, h5, h6, img, pre",
  preLines: true,
};

export interface Heading {
  level: number;
  title: string;
  blockIndex: number;
}

export interface Extracted {
  blocks: BookBlock[];
  headings: Heading[];
}

/** Appends the blocks of one image (a marker, an image block, or nothing). */
export type ImageStep = (source: string, alt: string, blocks: BookBlock[]) => void;

const tagOf = (el: Element) => el.tagName.toUpperCase();

/** Replaces every line break element by one space. */
export function replaceBreaks(doc: Document): void {
  for (const br of Array.from(doc.getElementsByTagName("br"))) br.replaceWith(doc.createTextNode(" "));
}

/** True when the class and id of the element name a boilerplate word (whole words only). */
export function isBoilerplate(el: Element): boolean {
  const text = `${el.getAttribute("class") ?? ""} ${el.getAttribute("id") ?? ""}`;
  if (!text.trim()) return false;
  return text.toLowerCase().split(/[^a-z0-9]+/).some((w) => BOILERPLATE_WORDS.has(w));
}

/** Removes comment sections, share bars, menus and the like; the page's html and body always stay. */
export function removeBoilerplate(doc: Document): void {
  for (const el of Array.from(doc.querySelectorAll("[class], [id]"))) {
    if (el === doc.documentElement || el === doc.body || !el.isConnected) continue;
    if (isBoilerplate(el)) el.remove();
  }
}

const trimmedLength = (el: Element) => (el.textContent ?? "").trim().length;

/** The element holding the main text: the best content-like element with enough of the text, else the body. */
export function pickMainContent(doc: Document): Element {
  const root = doc.body ?? doc.documentElement;
  const n = trimmedLength(root);
  const threshold = Math.min(Math.max(200, 0.3 * n), n);
  for (const selector of MAIN_SELECTORS) {
    let best: Element | null = null;
    let bestLength = -1;
    for (const el of Array.from(root.ownerDocument.querySelectorAll(selector))) {
      const len = trimmedLength(el);
      if (len > bestLength) {
        best = el;
        bestLength = len;
      }
    }
    if (best && bestLength >= threshold) return best;
  }
  return root;
}

/** A block's text: invisible characters removed, no-break spaces as spaces, white space collapsed. */
export function cleanBlockText(raw: string): string {
  return raw
    .replace(/[\u200b\u200c\u200d\ufeff\u00ad]/g, "")
    .replace(/\u00a0/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

/** Text content without invisible characters, no-break spaces as spaces, white space collapsed. */
export function cleanedText(el: Element, skipped: ReadonlySet<string> = HTML_RULES.skipped): string {
  return cleanBlockText(collectText(el, skipped));
}

/** The element's text, leaving out scripts, styles and the other skipped elements inside it. */
function collectText(node: Node, skipped: ReadonlySet<string>): string {
  let out = "";
  for (let c = node.firstChild; c; c = c.nextSibling) {
    if (c.nodeType === 3 || c.nodeType === 4) out += c.nodeValue ?? "";
    else if (c.nodeType === 1 && !skipped.has(tagOf(c as Element))) out += collectText(c, skipped);
  }
  return out;
}

/** Every link inside the element as {text, href}; blank-text links are dropped unless wholly empty with a target. */
export function collectLinks(el: Element): BlockLink[] | undefined {
  const links: BlockLink[] = [];
  for (const a of Array.from(el.getElementsByTagName("a"))) {
    const link = linkOfText(a.textContent ?? "", a.getAttribute("href") ?? "");
    if (link) links.push(link);
  }
  return links.length ? links : undefined;
}

/** A link of a block from its text content and target; null for a blank-text link unless wholly empty with a target. */
export function linkOfText(raw: string, href: string): BlockLink | null {
  const text = raw.replace(/\s+/g, " ").trim();
  if (text) return { text, href };
  return raw === "" && href ? { text: "", href } : null;
}

function textBlock(type: "p" | "h1" | "h2" | "h3" | "quote", text: string, el: Element): BookBlock {
  const links = collectLinks(el);
  return links ? { type, text, links } : { type, text };
}

/**
 * Walks the element's children depth first into blocks. `onId` hears of every element id that names a
 * place: a block element's or paragraph's own block, or the first block made inside a container.
 */
export function walkBlocks(root: Element, onImage: ImageStep, rules: BlockRules = HTML_RULES, onId?: (id: string, blockIndex: number) => void): Extracted {
  const out: Extracted = { blocks: [], headings: [] };
  const { skipped } = rules;
  const mark = (el: Element) => {
    const id = onId && el.getAttribute("id");
    if (id) onId(id, out.blocks.length);
  };
  const visit = (el: Element): void => {
    const tag = tagOf(el);
    if (skipped.has(tag)) return;
    if (tag === "IMG") {
      const source = el.getAttribute("src") || el.getAttribute("data-src") || "";
      if (source) onImage(source, el.getAttribute("alt") ?? "", out.blocks);
      return;
    }
    if (tag === "PRE" && rules.preLines) {
      const text = el.textContent ?? "";
      if (!text.trim()) return;
      mark(el);
      for (const line of text.split("\n")) if (line.trim()) out.blocks.push({ type: "quote", text: line.trim() });
      return;
    }
    const heading = rules.headings[tag];
    if (heading || rules.textBlocks.has(tag)) {
      const text = cleanedText(el, skipped);
      if (!text) return;
      mark(el);
      if (heading) out.headings.push({ level: heading.level, title: text, blockIndex: out.blocks.length });
      out.blocks.push(textBlock(heading ? heading.type : tag === "BLOCKQUOTE" ? "quote" : "p", text, el));
      return;
    }
    if (!el.querySelector(rules.structural)) {
      const text = cleanedText(el, skipped);
      if (!text) return;
      mark(el);
      out.blocks.push(textBlock("p", text, el));
      return;
    }
    mark(el);
    for (const child of Array.from(el.children)) visit(child);
  };
  for (const child of Array.from(root.children)) visit(child);
  return out;
}
