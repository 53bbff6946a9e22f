// Comic books (CBZ): one picture per page, shown whole and fitted into the page box. Pages are inflated
// from the archive and decoded when needed, within a pixel budget; there is no text to select or search.
import { IMAGE_DECODE_FAILED, imageThumbnail, loadImage as platformLoadImage, type LoadedImage } from "../images";
import { PdfOpenError } from "../pdf/errors";
import { themeOf } from "../paginate/themes";
import { platform } from "../platform";
import { isRarArchive, isZipHeader } from "../sniff";
import { readBytes } from "../txt/TxtBook";
import type { BlockRange, BookBytes, DocumentMeta, LayoutOptions, PageCanvas, PagedDocument, SearchHit, TocEntry } from "../types";
import { openArchive, type Archive } from "../zip";
import { comicDirection, comicMeta, parseComicInfo, parseComicPages, type ComicInfo, type ComicPageInfo } from "./comicInfo";
import { ComicImageCache } from "./imageCache";
import { comicToc, isCoverName, listComicImages, mediaOfName, pickComicCover } from "./pages";
import { canvasUnavailable } from "../messages";

export const COMIC_MESSAGES = {
  readFailed: (message: string) => "读不出文件内容：" + message,
  empty: "这个文件是空的（0 字节），可能是下载中断了。",
  rar: "这是 RAR 格式的 CBR。解 RAR 需要额外的解压组件（暂未内置）：请用Bandizip/7-Zip 把图片打包成 CBZ（ZIP）后再导入。",
  notZip: "不是有效的 CBZ/CBR（缺少 ZIP 容器，可能下载未完成或扩展名不对）。",
  unzipFailed: (message: string) => "这个压缩包打不开，文件可能已损坏：" + message,
  noEntries: "压缩包是空的，里面一个文件都没有。",
  noImages: "压缩包里没有图片。CBZ/CBR 需要包含 JPG/PNG/WebP 等图片文件（ComicInfo.xml 等非图片文件不参与页码）。",
  pageFailed: (page: number) => `第 ${page} 页图片无法解码`,
  noPage: "（空页）",
} as const;

export interface ComicPage {
  name: string;
  media: string;
}

export interface ComicOptions {
  /** The picture decoder (the platform's by default). */
  loadImage?: (bytes: Uint8Array, mime: string) => Promise<LoadedImage>;
}

const DEFAULT_ASPECT = 0.707;
const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

/** The comic's pages and metadata from an opened archive (no picture decoded yet). */
export function readComicArchive(archive: Archive): {
  pages: ComicPage[];
  coverIndex: number;
  info: ComicInfo;
  pageInfos: ComicPageInfo[];
} {
  const infoName = archive.names.find((n) => n.toLowerCase().endsWith("comicinfo.xml"));
  const xml = infoName ? archive.text(infoName) : "";
  const info = parseComicInfo(xml);
  const pageInfos = parseComicPages(xml);
  let images = listComicImages(archive.names);
  if (!images.length) throw new PdfOpenError("corrupt", COMIC_MESSAGES.noImages);
  const cover = images[pickComicCover(images, info, pageInfos)];
  if (images.length > 1) images = images.filter((n) => n === cover || !isCoverName(n));
  return {
    pages: images.map((name) => ({ name, media: mediaOfName(name) })),
    coverIndex: Math.max(0, images.indexOf(cover)),
    info,
    pageInfos,
  };
}

export class ComicBook implements PagedDocument {
  readonly kind = "paged";
  readonly format = "comic";
  pages: ComicPage[] = [];
  pageCount = 0;
  meta: DocumentMeta;
  direction: "ltr" | "rtl";
  coverIndex = 0;
  toc: TocEntry[];
  private firstAspect = DEFAULT_ASPECT;
  private readonly cache: ComicImageCache;

  private constructor(
    private archive: Archive | null,
    read: ReturnType<typeof readComicArchive>,
    private readonly decodeImage: (bytes: Uint8Array, mime: string) => Promise<LoadedImage>,
  ) {
    this.pages = read.pages;
    this.pageCount = read.pages.length;
    this.coverIndex = read.coverIndex;
    this.meta = comicMeta(read.info);
    this.direction = comicDirection(read.info);
    this.toc = comicToc(this.pageCount, this.coverIndex, read.pageInfos);
    this.cache = new ComicImageCache((p) => this.decodePage(p), () => this.pageCount);
  }

  static async load(file: BookBytes, options: ComicOptions = {}): Promise<ComicBook> {
    let bytes: Uint8Array;
    try {
      bytes = await readBytes(file);
    } catch (err) {
      throw new PdfOpenError("corrupt", COMIC_MESSAGES.readFailed(errorText(err)));
    }
    if (!bytes.length) throw new PdfOpenError("corrupt", COMIC_MESSAGES.empty);
    if (isRarArchive(bytes)) throw new PdfOpenError("not-pdf", COMIC_MESSAGES.rar);
    if (!isZipHeader(bytes)) throw new PdfOpenError("corrupt", COMIC_MESSAGES.notZip);
    let archive: Archive;
    try {
      archive = openArchive(bytes);
    } catch (err) {
      throw new PdfOpenError("corrupt", COMIC_MESSAGES.unzipFailed(errorText(err)));
    }
    if (!archive.names.length) throw new PdfOpenError("corrupt", COMIC_MESSAGES.noEntries);
    const book = new ComicBook(archive, readComicArchive(archive), options.loadImage ?? platformLoadImage);
    const first = await book.ensure(0);
    if (first && first.width > 0) book.firstAspect = first.width / first.height;
    return book;
  }

  /** The cover page as a thumbnail for the shelf; asked for only when the shelf has none (not while opening). */
  async coverThumbnail(): Promise<string> {
    const cover = await this.ensure(this.coverIndex).catch(() => null);
    return cover ? imageThumbnail(cover) : "";
  }

  private async decodePage(page: number): Promise<LoadedImage> {
    const p = this.pages[page];
    const bytes = p && this.archive ? this.archive.bytes(p.name) : null;
    if (!bytes) throw new Error(IMAGE_DECODE_FAILED);
    return this.decodeImage(bytes, p.media);
  }

  ensure(page: number): Promise<LoadedImage | null> {
    return this.cache.ensure(page);
  }

  prefetch(page: number): void {
    this.cache.prefetch(page);
  }

  /** Pixels of decoded pages held now (at most 60,000,000 unless one page alone is larger). */
  get cachedPixels(): number {
    return this.cache.totalPixels;
  }

  getAspect(): number {
    return this.firstAspect;
  }

  /** Width ÷ height of a decoded page; undefined while it is not decoded. */
  pageAspect(page: number): number | undefined {
    const img = this.cache.peek(page);
    return img && img.height > 0 ? img.width / img.height : undefined;
  }

  pageSize(page: number): { width: number; height: number } | null {
    const img = this.cache.peek(page);
    return img ? { width: img.width, height: img.height } : null;
  }

  /** A page's file bytes and entry name (for printing), or undefined. */
  pageBytes(page: number): { bytes: Uint8Array; name: string } | undefined {
    const p = this.pages[page];
    const bytes = p && this.archive?.bytes(p.name);
    return bytes ? { bytes, name: p.name } : undefined;
  }

  async render(page: number, w: number, h: number, dpr: number, options?: LayoutOptions): Promise<PageCanvas> {
    const theme = themeOf(options?.theme ?? "paper");
    const canvas = platform().createCanvas(Math.round(w * dpr), Math.round(h * dpr));
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) throw new Error(canvasUnavailable);
    ctx.scale(dpr, dpr);
    ctx.fillStyle = theme.bg;
    ctx.fillRect(0, 0, w, h);
    const img = await this.ensure(page);
    if (img && img.width > 0 && img.height > 0) {
      const scale = Math.min(w / img.width, h / img.height);
      const dw = img.width * scale;
      const dh = img.height * scale;
      const x = (w - dw) / 2;
      const y = (h - dh) / 2;
      if ((options?.theme ?? "paper") === "night") {
        ctx.strokeStyle = "rgba(255,255,255,.10)";
        ctx.lineWidth = 1;
        ctx.strokeRect(x - 0.5, y - 0.5, dw + 1, dh + 1);
      }
      ctx.drawImage(img, x, y, dw, dh);
    } else {
      ctx.fillStyle = theme.dim;
      ctx.font = "13px sans-serif";
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillText(page >= 0 && page < this.pageCount ? COMIC_MESSAGES.pageFailed(page + 1) : COMIC_MESSAGES.noPage, w / 2, h / 2);
    }
    if (w >= 200 && h >= 300) {
      ctx.fillStyle = theme.dim;
      ctx.font = "12px sans-serif";
      ctx.textAlign = "center";
      ctx.textBaseline = "alphabetic";
      ctx.fillText(`${page + 1} / ${this.pageCount}`, w / 2, h - 14);
    }
    return canvas;
  }

  pageOfBlock(block: number): number {
    return Math.max(0, Math.min(this.pageCount - 1, Math.floor(block)));
  }

  pageOfMark(range: BlockRange): number {
    return this.pageOfBlock(range.blockIdx);
  }

  async search(_query: string): Promise<SearchHit[]> {
    return [];
  }

  destroy(): void {
    this.cache.clear();
    this.pages = [];
    this.archive = null;
  }
}
