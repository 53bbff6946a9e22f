// Saved web pages, HTML e-books and HTMLZ archives as flow books: decode, parse (inertly: nothing of the
// parsed page runs or loads), strip page furniture, pick the main content, walk it into blocks, decode
// the images it may use, and build the table of contents from its headings.
import { FlowBook } from "../flow/FlowBook";
import { PdfOpenError } from "../pdf/errors";
import type { BookBytes } from "../txt/TxtBook";
import { readBytes } from "../txt/TxtBook";
import { decodeHtml } from "./decode";
import { pickMainContent, removeBoilerplate, replaceBreaks, walkBlocks } from "./extract";
import { ImageSources, type DecodeImage, type ImageSourcesOptions } from "./images";
import { headingsToc } from "./toc";

export const HTML_MESSAGES = {
  noMainEntry: "HTMLZ 里找不到主 HTML（应包含 index.html 或至少一个 .html 文件）。",
  noText: "这个 HTML 没有可提取的正文。空文件、纯脚本动态渲染的页面暂不支持。",
} as const;

export interface HtmlLoadOptions {
  /** A stored encoding; "auto" or none reads the page's declaration, else guesses. */
  encoding?: string;
  /** The file's path on disk (desktop books imported by path): images next to it are read with `readLocal`. */
  basePath?: string;
  readLocal?: (path: string) => Promise<Uint8Array>;
  decodeImage: DecodeImage;
}

/** What a loaded page gives a book: blocks, raw TOC and title. */
export async function htmlContent(text: string, images: ImageSourcesOptions, decodeImage: DecodeImage) {
  const doc = new DOMParser().parseFromString(text, "text/html");
  replaceBreaks(doc);
  removeBoilerplate(doc);
  const sources = new ImageSources(images);
  const { blocks, headings } = walkBlocks(pickMainContent(doc), sources.step);
  if (!blocks.length) throw new PdfOpenError("corrupt", HTML_MESSAGES.noText);
  await sources.decodeInto(blocks, decodeImage);
  const title = (doc.querySelector("title")?.textContent ?? "").trim() || (headings.find((h) => h.level === 1)?.title ?? "");
  return { blocks, toc: headingsToc(headings), title };
}

/** An unpacked HTMLZ archive: entry names in archive order and their bytes. */
export interface HtmlzArchive {
  readonly names: readonly string[];
  bytes(name: string): Uint8Array | null | undefined;
}

export class HtmlBook extends FlowBook {
  /** An HTMLZ book: its main page, with pictures from the archive. */
  static async fromArchive(
    archive: HtmlzArchive,
    options: { encoding?: string; decodeImage: DecodeImage; resolve(folder: string, href: string): string },
  ): Promise<HtmlBook> {
    const main = pickMainEntry([...archive.names]);
    if (!main) throw new PdfOpenError("corrupt", HTML_MESSAGES.noMainEntry);
    const folder = main.slice(0, Math.max(0, main.lastIndexOf("/")));
    const text = decodeHtml(archive.bytes(main) ?? new Uint8Array(0), options.encoding);
    return HtmlBook.fromText(text, { archive: { bytes: (n) => archive.bytes(n), folder, resolve: options.resolve } }, options.decodeImage);
  }

  static async load(file: BookBytes, options: HtmlLoadOptions): Promise<HtmlBook> {
    const bytes = await readBytes(file);
    const { basePath, readLocal } = options;
    return HtmlBook.fromText(decodeHtml(bytes, options.encoding), { basePath, readLocal }, options.decodeImage);
  }

  static async fromText(text: string, images: ImageSourcesOptions, decodeImage: DecodeImage): Promise<HtmlBook> {
    const { blocks, toc, title } = await htmlContent(text, images, decodeImage);
    const book = new HtmlBook("paper");
    book.setContent(blocks, toc);
    book.meta = { ...book.meta, title };
    return book;
  }
}

const HTML_NAME = /\.html?$/;

/** The main page of an HTMLZ archive's entry names, or null: index.html, index.htm, else the shallowest page. */
export function pickMainEntry(names: string[]): string | null {
  const visible = names.filter((n) => !n.toLowerCase().split("/").some((seg) => seg.startsWith(".") || seg.startsWith("__macosx")));
  for (const index of ["index.html", "index.htm"]) {
    const hit = visible.find((n) => {
      const l = n.toLowerCase();
      return l === index || l.endsWith("/" + index);
    });
    if (hit) return hit;
  }
  const pages = visible.filter((n) => HTML_NAME.test(n.toLowerCase()));
  const depth = (n: string) => n.split("/").length;
  pages.sort((a, b) => depth(a) - depth(b) || a.length - b.length || (a.toLowerCase() < b.toLowerCase() ? -1 : a.toLowerCase() > b.toLowerCase() ? 1 : 0));
  return pages[0] ?? null;
}
