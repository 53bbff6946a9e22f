// EPUB 2 and 3 books as flow books: the package document names the chapters (the spine), the metadata,
// the cover and the table of contents; each chapter's XHTML is walked into blocks with the block walk the
// HTML loader uses. The first chapters are built before the book opens, the rest as the reader asks for
// them, so a long novel shows its first page at once. Styling is the reader's own.
import { FlowBook } from "../flow/FlowBook";
import { walkBlocks, replaceBreaks, type Extracted, type ImageStep } from "../html/extract";
import { encodingOfCharset, declaredEncoding } from "../html/decode";
import { pictureSize } from "../imageBytes";
import { loadImage as platformDecode, mediaOfName, type DecodeImage, type Picture } from "../loadImage";
import { PdfOpenError } from "../pdf/errors";
import { platform } from "../platform";
import { isZipHeader } from "../sniff";
import { decodeText } from "../txt/text";
import { readBytes } from "../txt/TxtBook";
import type { BookBlock, BookBytes, ImageBlock, TocNode } from "../types";
import { decodeUtf8InScript, normalizePath, openArchive, type Archive } from "../zip";
import { folderOf, packagePath, parseXml, readPackage, type EpubPackage } from "./package";
import { walkMarkup } from "./markupWalk";
import { chapterPieces } from "./pieces";
import { EPUB_RULES } from "./rules";
import { readNav, readNcx, type NavEntry } from "./toc";

export const EPUB_MESSAGES = {
  notZip: "这个文件不是有效的 EPUB（缺少 ZIP 容器，可能是下载未完成或扩展名不对）。",
  noPackage: "EPUB 缺少 OPF 描述文件，无法解析。",
  drm: "这本 EPUB 带 DRM 保护（正文已加密，网上书店购买的文件常有）。Quillmar 不解密受保护的文件，请改用无 DRM 的版本。",
  noChapters: "这本 EPUB 的章节清单里没有一个能读出的章节，文件可能已损坏。",
} as const;

export const COVER_ALT = "封面";

/** Chapters are built before the book opens until they hold this much text; the rest on demand. */
const FIRST_CHARS = 30_000;
const DECODE_GROUP = 8;
/** A long chapter is parsed in pieces of about this many characters of markup. */
const PIECE_CHARS = 8_000;
/** While the book opens, its reading goes on in one task until it has run this long. */
const LOAD_SLICE_MS = 10;
const COVER_KEY = "__cover";

/** Font obfuscation (EPUB and Adobe) scrambles embedded fonts only; any other encryption is DRM. */
const FONT_OBFUSCATION = new Set(["http://www.idpf.org/2008/embedding", "http://ns.adobe.com/pdf/enc#RC"]);

/** True when META-INF/encryption.xml encrypts anything beyond obfuscated fonts. */
export function isDrmProtected(encryptionXml: string): boolean {
  if (!encryptionXml.trim()) return false;
  const doc = parseXml(encryptionXml);
  for (const data of Array.from(doc.getElementsByTagNameNS("*", "EncryptedData"))) {
    const method = data.getElementsByTagNameNS("*", "EncryptionMethod")[0]?.getAttribute("Algorithm") ?? "";
    if (!FONT_OBFUSCATION.has(method)) return true;
  }
  return false;
}

/** A chapter's text: a byte-order mark, else the encoding its XML declaration or meta names, else UTF-8. */
export function decodeChapter(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return decodeText(bytes.subarray(2), "utf-16le");
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return decodeText(bytes.subarray(2), "utf-16be");
  const head = new TextDecoder("latin1").decode(bytes.subarray(0, 200));
  const xmlDecl = /^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']+)["']/i.exec(head);
  const encoding = (xmlDecl ? encodingOfCharset(xmlDecl[1]) : declaredEncoding(bytes)) ?? "utf-8";
  return encoding === "utf-8" ? decodeUtf8InScript(bytes) : decodeText(bytes, encoding);
}

/**
 * A chapter as a document. XHTML that is not well-formed (an `&nbsp;` without a DTD is common) is read
 * again as HTML rather than losing the text after the error.
 */
export function parseChapter(text: string): Document {
  const doc = new DOMParser().parseFromString(text, "application/xhtml+xml");
  if (doc.documentElement && doc.getElementsByTagNameNS("*", "parsererror").length === 0) return doc;
  return new DOMParser().parseFromString(text, "text/html");
}

/** Removes what is never read: scripts, styles, templates, and elements hidden by attribute or inline style. */
function cleanChapter(doc: Document): void {
  for (const name of ["style", "script", "noscript", "template"]) {
    for (const el of Array.from(doc.getElementsByTagNameNS("*", name))) el.remove();
  }
  for (const el of Array.from(doc.querySelectorAll("[hidden], [style]"))) {
    if (el.hasAttribute("hidden") || /display\s*:\s*none/i.test(el.getAttribute("style") ?? "")) el.remove();
  }
  replaceBreaks(doc);
}

/**
 * The blocks of one chapter (or piece of one): read straight from its markup when it is plain XHTML, else
 * from its parsed and cleaned document.
 */
export function walkChapter(text: string, onImage: ImageStep, onId: (id: string, blockIndex: number) => void): Extracted {
  return walkMarkup(text, onImage, EPUB_RULES, onId) ?? walkChapterDocument(text, onImage, onId);
}

/** `walkChapter` through the parsed document only (tests compare the two readings). */
export function walkChapterDocument(text: string, onImage: ImageStep, onId: (id: string, blockIndex: number) => void): Extracted {
  const doc = parseChapter(text);
  cleanChapter(doc);
  const root = doc.getElementsByTagNameNS("*", "body")[0] ?? doc.documentElement;
  return root ? walkBlocks(root, onImage, EPUB_RULES, onId) : { blocks: [], headings: [] };
}

const safeResolve = (folder: string, href: string): string | null => {
  try {
    return normalizePath(folder, href);
  } catch {
    return null; // a malformed percent-escape: that one reference is skipped
  }
};

/** A table-of-contents entry and where its link points: the archive path of its file, and its fragment. */
interface TocLink {
  node: TocNode;
  path: string | null;
  fragment: string;
  decoded: string;
}

/** A link written in the document at `folder`, as its file's archive path and its fragment (also decoded). */
function splitLink(folder: string, href: string): Omit<TocLink, "node"> {
  if (!href) return { path: null, fragment: "", decoded: "" };
  const hash = href.indexOf("#");
  const fragment = hash >= 0 ? href.slice(hash + 1) : "";
  let decoded = fragment;
  try {
    decoded = decodeURIComponent(fragment);
  } catch {
    // keep it as written
  }
  return { path: safeResolve(folder, hash >= 0 ? href.slice(0, hash) : href), fragment, decoded };
}

interface ImageSource {
  path: string;
  media: string;
  started: boolean;
}

/** Builds the blocks of one book chapter by chapter, with its anchors, chapter starts and image jobs. */
class EpubBuilder {
  readonly blocks: BookBlock[] = [];
  readonly fileStarts = new Map<string, number>();
  readonly anchors = new Map<string, number>();
  readonly sources = new Map<string, ImageSource>();
  readonly jobs: { blockIndex: number; key: string }[] = [];
  private tocLinks: TocLink[] = [];
  /** UTF-16 units of text built so far. */
  chars = 0;
  private coverPath = "";

  constructor(
    private readonly archive: Archive,
    private readonly pkg: EpubPackage,
    private readonly folder: string,
    private readonly decode: DecodeImage,
  ) {}

  /** Block 0 is the cover picture when the package names one that the archive holds. */
  addCover(): Blob | null {
    const path = this.pkg.cover ? safeResolve(this.folder, this.pkg.cover) : null;
    if (!path || !this.archive.has(path)) return null;
    this.coverPath = path;
    this.sources.set(COVER_KEY, { path, media: mediaOfName(path), started: false });
    this.jobs.push({ blockIndex: 0, key: COVER_KEY });
    this.blocks.push({ type: "img", image: null, ratio: this.ratioOf(path), alt: COVER_ALT });
    return this.archive.blob(path, mediaOfName(path));
  }

  /**
   * Appends the blocks of one spine document (a missing or empty one is skipped), in steps: the chapter's
   * bytes are read, then a long chapter is parsed and walked a piece at a time, so that no step holds the
   * main thread for long.
   */
  *documentSteps(href: string): Generator<void> {
    const path = safeResolve(this.folder, href);
    const bytes = path ? this.archive.bytes(path) : null;
    if (!path || !bytes || !bytes.length) return;
    const base = this.blocks.length;
    this.fileStarts.set(path, base);
    const pieces = chapterPieces(decodeChapter(bytes), PIECE_CHARS);
    const folder = folderOf(path);
    const jobsBefore = this.jobs.length;
    const blocks: BookBlock[] = [];
    for (const piece of pieces) {
      if (pieces.length > 1) yield;
      const at = base + blocks.length;
      const walked = walkChapter(
        piece,
        (src, alt, local) => {
          const key = safeResolve(folder, src.trim());
          if (key === null) return;
          this.jobs.push({ blockIndex: at + local.length, key });
          if (!this.sources.has(key) && this.archive.has(key)) this.sources.set(key, { path: key, media: mediaOfName(key), started: false });
          local.push({ type: "img", image: null, ratio: this.sources.has(key) ? this.ratioOf(key) : 1, alt });
        },
        (id, index) => this.anchors.set(id, at + index),
      );
      blocks.push(...walked.blocks);
    }
    // a cover page that only shows the cover picture again adds nothing
    if (this.coverPath && blocks.length === 1 && this.jobs.length === jobsBefore + 1 && this.jobs[jobsBefore].key === this.coverPath) {
      this.jobs.pop();
      return;
    }
    for (const b of blocks) {
      this.blocks.push(b);
      if (b.type !== "img") this.chars += b.text.length;
    }
  }

  /** Height ÷ width from the picture's header, so the layout is right before the picture is decoded. */
  private ratioOf(path: string): number {
    const bytes = this.archive.bytes(path);
    const size = bytes && pictureSize(bytes);
    return size ? size.height / size.width : 1;
  }

  /**
   * The table of contents: the navigation document's entries, else the NCX's, else none. Each entry points
   * at its link's block as far as the chapters built so far tell; `resolveToc` brings them up to date.
   */
  readToc(): TocNode[] {
    const read = (href: string, parse: (text: string) => NavEntry[]) => {
      const path = href ? safeResolve(this.folder, href) : null;
      const text = path ? this.archive.text(path) : "";
      if (!path || !text.trim()) return [];
      const folder = folderOf(path);
      const convert = (entries: NavEntry[]): TocNode[] =>
        entries.map((e) => {
          const node: TocNode = { title: e.title, blockIndex: 0, children: convert(e.children) };
          const link = { node, ...splitLink(folder, e.href) };
          this.tocLinks.push(link);
          node.blockIndex = this.blockOf(link);
          return node;
        });
      return convert(parse(text));
    };
    this.tocLinks = [];
    const nav = read(this.pkg.nav, (text) => readNav(parseChapter(text)));
    if (nav.length) return nav;
    this.tocLinks = [];
    return read(this.pkg.ncx, (text) => readNcx(parseXml(text)));
  }

  /** Points the entries into the chapter at `path` (every entry without one) at their blocks. */
  resolveToc(path?: string): void {
    for (const link of this.tocLinks) if (path === undefined || link.path === path) link.node.blockIndex = this.blockOf(link);
  }

  /** A link's block: its anchor's (the latest chapter naming it wins), else its file's first, else 0. */
  private blockOf(link: TocLink): number {
    const index = (link.path !== null && this.fileStarts.get(link.path)) || 0;
    return link.fragment ? (this.anchors.get(link.fragment) ?? this.anchors.get(link.decoded) ?? index) : index;
  }

  /** Decodes the pictures registered and not yet decoded, eight at a time, into their blocks. */
  async decodePictures(): Promise<void> {
    const pending = [...this.sources.entries()].filter(([, s]) => !s.started);
    for (const [, s] of pending) s.started = true;
    for (let i = 0; i < pending.length; i += DECODE_GROUP) {
      if (i > 0) await platform().yieldToEventLoop();
      await Promise.all(pending.slice(i, i + DECODE_GROUP).map(([key, s]) => this.decodeOne(key, s)));
    }
  }

  private async decodeOne(key: string, source: ImageSource): Promise<void> {
    let picture: Picture;
    try {
      const bytes = this.archive.bytes(source.path);
      if (!bytes || !bytes.length) return;
      picture = await this.decode(bytes, source.media);
    } catch {
      return; // its blocks stay empty and show their alt text
    }
    for (const job of this.jobs) {
      const block = this.blocks[job.blockIndex];
      if (job.key !== key || block?.type !== "img") continue;
      const img = block as ImageBlock;
      img.image = picture.image;
      if (img.ratio === 1 && picture.width > 0) img.ratio = picture.height / picture.width;
    }
  }
}

export interface EpubOptions {
  /** The picture decoder (the platform's by default). */
  decodeImage?: DecodeImage;
}

export class EpubBook extends FlowBook {
  static async load(file: BookBytes, options: EpubOptions = {}): Promise<EpubBook> {
    const bytes = await readBytes(file);
    if (!isZipHeader(bytes)) throw new PdfOpenError("not-pdf", EPUB_MESSAGES.notZip);
    const archive = openArchive(bytes);
    if (isDrmProtected(archive.text("META-INF/encryption.xml"))) throw new PdfOpenError("encrypted", EPUB_MESSAGES.drm);
    const opfPath = packagePath(archive.text("META-INF/container.xml"));
    const opf = archive.text(opfPath);
    if (!opf.trim()) throw new PdfOpenError("corrupt", EPUB_MESSAGES.noPackage);
    const pkg = readPackage(opf);
    const folder = folderOf(opfPath);
    if (!pkg.spine.some((href) => archive.size(safeResolve(folder, href) ?? "") > 0)) {
      throw new PdfOpenError("corrupt", EPUB_MESSAGES.noChapters);
    }

    const builder = new EpubBuilder(archive, pkg, folder, options.decodeImage ?? platformDecode);
    const book = new EpubBook("paper");
    book.meta = { ...book.meta, ...pkg.meta };
    book.cover = builder.addCover();
    // the cover decodes while the first chapters are read
    const cover = builder.decodePictures();
    // The first chapters are read in tasks of a few milliseconds, as in the background: a long chapter a
    // piece at a time, short ones several to a task.
    let sliceStart = platform().now();
    const breathe = async () => {
      if (platform().now() - sliceStart < LOAD_SLICE_MS) return;
      await platform().yieldToEventLoop();
      sliceStart = platform().now();
    };
    let next = 0;
    while (next < pkg.spine.length && builder.chars < FIRST_CHARS) {
      await breathe();
      for (const _ of builder.documentSteps(pkg.spine[next++])) await breathe();
    }
    await Promise.all([cover, builder.decodePictures()]);

    // The table of contents is there from the start (a reader showing it beside the page lays the first
    // page out at its final width); an entry into a chapter not yet built points at its block once it is.
    await breathe();
    const rawToc = builder.readToc();
    if (next >= pkg.spine.length) {
      book.setContent(builder.blocks, rawToc);
      return book;
    }
    // The other chapters, one per step; every entry again once all chapters are in (a later chapter may
    // name an anchor again).
    function* rest(): Generator<void> {
      while (next < pkg.spine.length) {
        const href = pkg.spine[next++];
        yield* builder.documentSteps(href);
        const path = safeResolve(folder, href);
        if (path !== null) builder.resolveToc(path);
        yield;
      }
      builder.resolveToc();
      void builder.decodePictures();
    }
    book.setContent(builder.blocks, rawToc, rest());
    return book;
  }
}
