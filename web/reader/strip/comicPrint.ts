// A comic's extras for its export panel: its cover image downloaded, and a range of its pages printed
// through a print window, from which the print dialog saves a PDF.
import type { BookMeta } from "../../store/records";

/** What printing and the cover download need of a comic document. */
export interface ComicPages {
  pageCount: number;
  coverIndex: number;
  pageBytes(page: number): { bytes: Uint8Array; name: string } | undefined;
}

export type PrintQuality = "original" | "compact";

export const COMIC_PRINT_BLOCKED = "浏览器拦截了打印窗口，请允许弹出窗口后重试。";
/** Printed pages are at most this long on their longer side in compact quality. */
export const COMPACT_MAX_SIDE = 2000;
const COMPACT_JPEG_QUALITY = 0.82;
const DOWNLOAD_URL_LIFE_MS = 2000;
/** The print window's pictures are released after it printed or closed, or after this long at the latest. */
const PRINT_URL_LIFE_MS = 10 * 60 * 1000;

export const COMIC_PRINT_STYLE = `@page { margin: 0; }
html, body { margin: 0; padding: 0; background: #fff; }
.cp { width: 100vw; height: 100vh; display: flex; align-items: center; justify-content: center; overflow: hidden; break-after: page; page-break-after: always; }
.cp:last-child { break-after: auto; page-break-after: auto; }
.cp img { display: block; max-width: 100%; max-height: 100%; object-fit: contain; }
@media print {
  .cp { break-after: page; page-break-after: always; }
  .cp:last-child { break-after: auto; page-break-after: auto; }
}`;

const IMAGE_TYPES: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  avif: "image/avif",
};

/** The image type of an extension, JPEG for anything unknown. */
export const imageTypeOfExt = (ext: string) => IMAGE_TYPES[ext.toLowerCase()] ?? "image/jpeg";

/** An archive entry's extension, lower-cased; "jpg" when it has none. */
export function entryExt(name: string): string {
  const base = name.slice(name.lastIndexOf("/") + 1);
  const dot = base.lastIndexOf(".");
  return (dot >= 0 ? base.slice(dot + 1).toLowerCase() : "") || "jpg";
}

/** A file name base from a title: characters file systems refuse become "_", cut to 60 characters. */
export function comicFileBase(title: string): string {
  return (title || "book").replace(/[\\/:*?"<>|]/g, "_").slice(0, 60);
}

const escapeHtml = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

function download(url: string, fileName: string): void {
  const a = document.createElement("a");
  a.href = url;
  a.download = fileName;
  a.style.display = "none";
  document.body.append(a);
  a.click();
  a.remove();
}

/** Starts the download of the comic's cover; false when there is none to download. */
export function exportComicCover(book: Pick<BookMeta, "title" | "cover">, comic: ComicPages | null | undefined): boolean {
  const base = comicFileBase(book.title);
  if (book.cover?.startsWith("data:")) {
    download(book.cover, `${base}-封面.jpg`);
    return true;
  }
  const entry = comic?.pageBytes(comic.coverIndex);
  if (!entry) return false;
  const ext = entryExt(entry.name);
  const url = URL.createObjectURL(new Blob([entry.bytes as BlobPart], { type: imageTypeOfExt(ext) }));
  download(url, `${base}-封面.${ext}`);
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFE_MS);
  return true;
}

export interface PageImageDeps {
  /** Decodes a picture; rejects when it cannot. */
  decode(url: string): Promise<{ width: number; height: number; source: CanvasImageSource }>;
  createCanvas(w: number, h: number): HTMLCanvasElement | null;
}

const browserDeps: PageImageDeps = {
  decode: (url) =>
    new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok({ width: img.naturalWidth, height: img.naturalHeight, source: img });
      img.onerror = () => fail(new Error("decode failed"));
      img.src = url;
    }),
  createCanvas: (w, h) => {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    return c;
  },
};

/**
 * A page's picture for printing: its own bytes for "original", or for "compact" reduced to 2000 px on its
 * longer side as a JPEG at 0.82 (its own bytes when it is small enough or cannot be decoded). `urls`
 * collects the object URLs made, for their release.
 */
export async function comicPageImageUrl(bytes: Uint8Array, ext: string, quality: PrintQuality, urls: string[] = [], deps: PageImageDeps = browserDeps): Promise<string> {
  const own = URL.createObjectURL(new Blob([bytes as BlobPart], { type: imageTypeOfExt(ext) }));
  urls.push(own);
  if (quality === "original") return own;
  let img: Awaited<ReturnType<PageImageDeps["decode"]>>;
  try {
    img = await deps.decode(own);
  } catch {
    return own;
  }
  const k = Math.min(1, COMPACT_MAX_SIDE / Math.max(img.width, img.height));
  if (k >= 1) return own;
  const canvas = deps.createCanvas(Math.max(1, Math.round(img.width * k)), Math.max(1, Math.round(img.height * k)));
  const ctx = canvas?.getContext("2d");
  if (!canvas || !ctx) return own;
  ctx.drawImage(img.source, 0, 0, canvas.width, canvas.height);
  return canvas.toDataURL("image/jpeg", COMPACT_JPEG_QUALITY);
}

export interface PrintOptions {
  from: number;
  to: number;
  quality?: PrintQuality;
}

/** The 1-based, inclusive range actually printed. */
export function printRange(pageCount: number, from: number, to: number): { from: number; to: number } {
  const a = Math.max(1, Math.min(pageCount, Math.floor(from)));
  return { from: a, to: Math.max(a, Math.min(pageCount, Math.floor(to))) };
}

const yieldToEvents = () => new Promise<void>((ok) => setTimeout(ok, 0));

/** Builds the print document of pages from..to and opens it in a print window. */
export async function printComicPages(comic: ComicPages, book: Pick<BookMeta, "title">, opts: PrintOptions, deps: PageImageDeps = browserDeps): Promise<void> {
  const { from, to } = printRange(comic.pageCount, opts.from, opts.to);
  const quality = opts.quality ?? "compact";
  const urls: string[] = [];
  const blocks: string[] = [];
  for (let n = from; n <= to; n++) {
    const entry = comic.pageBytes(n - 1);
    if (!entry) continue;
    const src = await comicPageImageUrl(entry.bytes, entryExt(entry.name), quality, urls, deps);
    blocks.push(`<div class="cp"><img src="${escapeHtml(src)}" alt="第 ${n} 页"></div>`);
    if (blocks.length % 20 === 1) await yieldToEvents();
  }
  const release = () => {
    for (const u of urls.splice(0)) URL.revokeObjectURL(u);
  };
  if (!blocks.length) return release();
  const title = escapeHtml(`《${book.title}》第 ${from}-${to} 页`);
  const html = `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title><style>${COMIC_PRINT_STYLE}</style></head><body>${blocks.join("")}</body></html>`;
  const w = window.open("", "_blank");
  if (!w) {
    release();
    window.alert(COMIC_PRINT_BLOCKED);
    return;
  }
  w.document.open();
  w.document.write(html);
  w.document.close();
  w.document.title = `《${book.title}》第 ${from}-${to} 页`;
  w.focus();
  // the pictures stay valid until the window has printed or gone
  const timer = setTimeout(release, PRINT_URL_LIFE_MS);
  const done = () => {
    clearTimeout(timer);
    release();
  };
  w.addEventListener("afterprint", done);
  w.addEventListener("pagehide", done);
  setTimeout(() => w.print(), 300);
}
