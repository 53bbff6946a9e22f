// Word documents as flow books: every paragraph of the main document part becomes one block (its style
// names the heading level), embedded pictures follow the paragraph that holds them, title and author come
// from the core properties, and the headings make a three-level table of contents. Character formatting,
// lists, tables and fields are not interpreted.
import { FlowBook } from "../flow/FlowBook";
import { mediaOfName, type DecodeImage, type Picture } from "../loadImage";
import type { BookBlock, TocNode } from "../types";

export const DOCX_MESSAGES = {
  notZip: "不是有效的 DOCX（ZIP 容器解包失败，可能下载未完成或扩展名不对）。",
  noDocument: "不是有效的 DOCX（缺少 word/document.xml）。",
  badXml: "DOCX 正文 XML 解析失败。",
} as const;

const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/** The unpacked package: entry names in archive order and their bytes. */
export interface DocxEntries {
  readonly names: readonly string[];
  bytes(name: string): Uint8Array | null | undefined;
}

export interface DocxDeps {
  decodeImage: DecodeImage;
  /** An href resolved against a folder of the package, as an entry name (throws when malformed). */
  resolve(folder: string, href: string): string;
}

type HeadingType = "h1" | "h2" | "h3";

export function headingTypeOfStyle(styleId: string): HeadingType | null {
  const s = styleId.toLowerCase();
  if (s === "title" || s === "subtitle" || s.startsWith("heading1")) return "h1";
  if (s.startsWith("heading2")) return "h2";
  if (s.startsWith("heading3")) return "h3";
  return null;
}

const utf8 = (bytes: Uint8Array | null | undefined) => (bytes ? new TextDecoder("utf-8").decode(bytes) : "");
const parseXml = (text: string) => new DOMParser().parseFromString(text, "application/xml");
const isWellFormed = (doc: Document) => doc.getElementsByTagName("parsererror").length === 0 && !!doc.documentElement;

function firstChild(el: Element, ns: string, local: string): Element | null {
  for (const c of Array.from(el.children)) if (c.namespaceURI === ns && c.localName === local) return c;
  return null;
}

interface Paragraph {
  block: BookBlock | null;
  pictures: string[];
}

/** Reads the paragraphs of the main part: style, text and picture references of each. */
function readParagraphs(doc: Document, rels: Map<string, string>): Paragraph[] {
  const out: Paragraph[] = [];
  for (const p of Array.from(doc.getElementsByTagNameNS(W, "p"))) {
    const pPr = firstChild(p, W, "pPr");
    const pStyle = pPr ? firstChild(pPr, W, "pStyle") : null;
    const styleId = (pStyle?.getAttributeNS(W, "val") || pStyle?.getAttribute("w:val") || "").toLowerCase();
    const text = (p.textContent ?? "").replace(/\s+/g, " ").trim();
    const pictures: string[] = [];
    for (const blip of Array.from(p.getElementsByTagNameNS("*", "blip"))) {
      const id = blip.getAttributeNS(R, "embed") || blip.getAttribute("r:embed") || "";
      if (rels.has(id)) pictures.push(id);
    }
    const heading = headingTypeOfStyle(styleId);
    const block: BookBlock | null = heading ? { type: heading, text } : text ? { type: "p", text } : null;
    out.push({ block, pictures });
  }
  return out;
}

function readRelationships(text: string): Map<string, string> {
  const rels = new Map<string, string>();
  if (!text) return rels;
  const doc = parseXml(text);
  for (const r of Array.from(doc.getElementsByTagNameNS("*", "Relationship"))) {
    const id = r.getAttribute("Id");
    const target = r.getAttribute("Target");
    if (id && target) rels.set(id, target);
  }
  return rels;
}

function coreProperties(entries: DocxEntries): { title: string; author: string } {
  const name = entries.names.find((n) => n.replace(/\\/g, "/").endsWith("docProps/core.xml"));
  if (!name) return { title: "", author: "" };
  const doc = parseXml(utf8(entries.bytes(name)));
  const first = (local: string) => (doc.getElementsByTagNameNS("*", local)[0]?.textContent ?? "").trim();
  return { title: first("title"), author: first("creator") };
}

/** TOC from the heading blocks: h1 at the top, h2 under the current h1, h3 under the current h2 or h1. */
export function docxToc(blocks: BookBlock[]): TocNode[] {
  const roots: TocNode[] = [];
  let h1: TocNode | null = null;
  let h2: TocNode | null = null;
  blocks.forEach((b, blockIndex) => {
    if (b.type !== "h1" && b.type !== "h2" && b.type !== "h3") return;
    const node: TocNode = { title: b.text, blockIndex, children: [] };
    if (b.type === "h1") {
      roots.push(node);
      h1 = node;
      h2 = null;
    } else if (b.type === "h2") {
      (h1 ? h1.children : roots).push(node);
      h2 = node;
    } else {
      const parent: TocNode | null = h2 ?? h1;
      (parent ? parent.children : roots).push(node);
    }
  });
  return roots;
}

export class DocxBook extends FlowBook {
  static async fromEntries(entries: DocxEntries, deps: DocxDeps): Promise<DocxBook> {
    const main = entries.names.find((n) => n.replace(/\\/g, "/").endsWith("word/document.xml"));
    if (!main) throw new Error(DOCX_MESSAGES.noDocument);
    const mainPath = main.replace(/\\/g, "/");
    const folder = mainPath.slice(0, Math.max(0, mainPath.lastIndexOf("/")));
    const doc = parseXml(utf8(entries.bytes(main)));
    if (!isWellFormed(doc)) throw new Error(DOCX_MESSAGES.badXml);
    const relsName = mainPath.replace(/document\.xml$/, "_rels/document.xml.rels");
    const rels = readRelationships(utf8(entries.bytes(relsName) ?? entries.bytes(relsName.replace(/\//g, "\\"))));
    const paragraphs = readParagraphs(doc, rels);

    // every picture decodes at once; where a picture goes depends only on its paragraph, not on timing
    const decoded = new Map<string, Promise<Picture | null>>();
    const pictureOf = (id: string) => {
      let pending = decoded.get(id);
      if (!pending) {
        pending = (async () => {
          let name: string;
          try {
            name = deps.resolve(folder, rels.get(id)!);
          } catch {
            return null;
          }
          const bytes = entries.bytes(name);
          if (!bytes) return null;
          return deps.decodeImage(bytes, mediaOfName(name)).catch(() => null);
        })();
        decoded.set(id, pending);
      }
      return pending;
    };
    const pictures = await Promise.all(paragraphs.map((p) => Promise.all(p.pictures.map(pictureOf))));

    const blocks: BookBlock[] = [];
    paragraphs.forEach((p, i) => {
      if (p.block) blocks.push(p.block);
      for (const pic of pictures[i])
        if (pic) blocks.push({ type: "img", image: pic.image, ratio: pic.height / Math.max(1, pic.width), alt: "图片" });
    });

    const book = new DocxBook("paper");
    book.meta = { ...book.meta, ...coreProperties(entries) };
    book.setContent(blocks, docxToc(blocks));
    return book;
  }
}
