// EPUB 2 and 3 books as flow books: the package document names the chapters (the spine), the metadata,
// the cover and the table of contents; each chapter's XHTML is walked into blocks with the block walk the
// HTML loader uses. The first chapters are built before the book opens, the rest as the reader asks for
// them, so a long novel shows its first page at once. Styling is the reader's own.
import { FlowBook } from "../flow/FlowBook";
import { walkBlocks, replaceBreaks, type BlockRules } from "../html/extract";
import { encodingOfCharset, declaredEncoding } from "../html/decode";
import { pictureSize } from "../imageBytes";
import { loadImage as platformDecode, mediaOfName, type DecodeImage, type Picture } from "../loadImage";
import { PdfOpenError } from "../pdf/errors";
import { platform } from "../platform";
import { isZipHeader } from "../sniff";
import { decodeText } from "../txt/text";
import { readBytes } from "../txt/TxtBook";
import type { BookBlock, BookBytes, ImageBlock, TocNode } from "../types";
import { decodeUtf8, normalizePath, openArchive, type Archive } from "../zip";
import { folderOf, packagePath, parseXml, readPackage, type EpubPackage } from "./package";
import { chapterPieces } from "./pieces";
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
const COVER_KEY = "__cover";

/** Chapters: skipped with what they hold, h1–h4 headings, p/li/blockquote blocks. */
export const EPUB_RULES: BlockRules = {
  skipped: new Set(["STYLE", "SCRIPT", "HEAD", "TITLE", "META", "LINK", "NOSCRIPT", "TEMPLATE"]),
  headings: {
    H1: { type: "h1", level: 1 },
    H2: { type: "h2", level: 2 },
    H3: { type: "h3", level: 3 },
    H4: { type: "h3", level: 4 },
  },
  textBlocks: new Set(["P", "BLOCKQUOTE", "LI"]),
  structural: "p, blockquote, li, h1, h2, h3, h4, img",
  preLines: false,
};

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
  return encoding === "utf-8" ? decodeUtf8(bytes) : decodeText(bytes, encoding);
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

const safeResolve = (folder: string, href: string): string | null => {
  try {
    return normalizePath(folder, href);
  } catch {
    return null; // a malformed percent-escape: that one reference is skipped
  }
};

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
      const doc = parseChapter(piece);
      cleanChapter(doc);
      const root = doc.getElementsByTagNameNS("*", "body")[0] ?? doc.documentElement;
      if (!root) continue;
      const at = base + blocks.length;
      const walked = walkBlocks(
        root,
        (src, alt, local) => {
          const key = safeResolve(folder, src.trim());
          if (key === null) return;
          this.jobs.push({ blockIndex: at + local.length, key });
          if (!this.sources.has(key) && this.archive.has(key)) this.sources.set(key, { path: key, media: mediaOfName(key), started: false });
          local.push({ type: "img", image: null, ratio: this.sources.has(key) ? this.ratioOf(key) : 1, alt });
        },
        EPUB_RULES,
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

  /** Block index of a link written in the document at `folder`: its file's first block, or its anchor's. */
  blockOfLink(folder: string, href: string): number {
    if (!href) return 0;
    const hash = href.indexOf("#");
    const file = hash >= 0 ? href.slice(0, hash) : href;
    const fragment = hash >= 0 ? href.slice(hash + 1) : "";
    const path = safeResolve(folder, file);
    let index = (path !== null && this.fileStarts.get(path)) || 0;
    if (fragment) {
      let decoded = fragment;
      try {
        decoded = decodeURIComponent(fragment);
      } catch {
        // keep it as written
      }
      index = this.anchors.get(fragment) ?? this.anchors.get(decoded) ?? index;
    }
    return index;
  }

  /** The raw TOC: the navigation document's entries, else the NCX's, else none. */
  toc(): TocNode[] {
    const read = (href: string, parse: (text: string) => NavEntry[]) => {
      const path = href ? safeResolve(this.folder, href) : null;
      const text = path ? this.archive.text(path) : "";
      if (!path || !text.trim()) return [];
      const folder = folderOf(path);
      const convert = (entries: NavEntry[]): TocNode[] =>
        entries.map((e) => ({ title: e.title, blockIndex: this.blockOfLink(folder, e.href), children: convert(e.children) }));
      return convert(parse(text));
    };
    const nav = read(this.pkg.nav, (text) => readNav(parseChapter(text)));
    return nav.length ? nav : read(this.pkg.ncx, (text) => readNcx(parseXml(text)));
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
    let next = 0;
    // a long chapter's pieces are read as tasks of their own, as in the background
    while (next < pkg.spine.length && builder.chars < FIRST_CHARS) {
      for (const _ of builder.documentSteps(pkg.spine[next++])) await platform().yieldToEventLoop();
    }
    await Promise.all([cover, builder.decodePictures()]);

    const rawToc: TocNode[] = [];
    if (next >= pkg.spine.length) {
      rawToc.push(...builder.toc());
      book.setContent(builder.blocks, rawToc);
      return book;
    }
    // The other chapters, one per step; the table of contents once every chapter's first block is known.
    function* rest(): Generator<void> {
      while (next < pkg.spine.length) {
        yield* builder.documentSteps(pkg.spine[next++]);
        yield;
      }
      rawToc.push(...builder.toc());
      void builder.decodePictures();
    }
    book.setContent(builder.blocks, rawToc, rest());
    return book;
  }
}
