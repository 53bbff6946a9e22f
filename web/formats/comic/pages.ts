// Which archive entries are a comic's pages and in what order, which one is its cover, and its table of
// contents.
import type { TocEntry } from "../types";
import type { ComicInfo, ComicPageInfo } from "./comicInfo";
import { mediaOfName } from "../loadImage";

/** Picture extensions that count as comic pages. */
const PAGE_EXTENSIONS = new Set(["jpg", "jpeg", "png", "gif", "webp", "bmp", "avif"]);

const extension = (name: string) => {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
};

/** The MIME type of a page by its extension ("image/*" when unknown). */
export { mediaOfName };

function isPageImage(name: string): boolean {
  const lower = name.toLowerCase();
  if (!PAGE_EXTENSIONS.has(extension(lower))) return false;
  if (lower.endsWith("comicinfo.xml")) return false;
  return !lower.split("/").some((seg) => seg.startsWith("__macosx") || seg.startsWith("."));
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/** Image entries in reading order: natural order of the names (page2 before page10), code units on a tie. */
export function listComicImages(names: readonly string[]): string[] {
  return names.filter(isPageImage).sort((a, b) => collator.compare(a, b) || (a < b ? -1 : a > b ? 1 : 0));
}

const baseName = (name: string) => name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
const COVER_NAME = /^!?(?:cover|front|folder|封面)(?:[_\-\s].*)?$/u;

/** A file named like a cover: "cover", "front", "folder" or "封面", maybe with "!" before and "_…" after. */
export function isCoverName(name: string): boolean {
  const base = baseName(name);
  const dot = base.lastIndexOf(".");
  return COVER_NAME.test((dot > 0 ? base.slice(0, dot) : base).toLowerCase());
}

/** The cover among the sorted images: a FrontCover page, the Cover field's file, a cover-named file, else 0. */
export function pickComicCover(images: readonly string[], info: ComicInfo, pages: readonly ComicPageInfo[]): number {
  if (!images.length) return 0;
  const front = pages.find((p) => p.type?.toLowerCase() === "frontcover" && p.image < images.length);
  if (front) return front.image;
  if (info.coverFile) {
    const want = baseName(info.coverFile).toLowerCase();
    const i = images.findIndex((n) => baseName(n).toLowerCase() === want);
    if (i >= 0) return i;
  }
  const named = images.findIndex(isCoverName);
  return named >= 0 ? named : 0;
}

const TOC_GROUP = 20;

/** Bookmarks of the page infos, else "封面" (when the cover is not first) and one entry per 20 pages. */
export function comicToc(pageCount: number, coverIndex: number, pages: readonly ComicPageInfo[]): TocEntry[] {
  const marks = pages.filter((p) => p.bookmark && p.image < pageCount).sort((a, b) => a.image - b.image);
  if (marks.length) return marks.map((p) => ({ title: p.bookmark!, page: p.image + 1, children: [] }));
  const out: TocEntry[] = [];
  if (coverIndex > 0 && coverIndex < pageCount) out.push({ title: "封面", page: coverIndex + 1, children: [] });
  for (let first = 1; first <= pageCount; first += TOC_GROUP) {
    const last = Math.min(pageCount, first + TOC_GROUP - 1);
    out.push({ title: first === last ? `第 ${first} 页` : `第 ${first}–${last} 页`, page: first, children: [] });
  }
  return out;
}
