// Project Gutenberg through the Gutendex API: EPUB, MOBI and plain-text files that import directly.
import { httpUrl, joinBase, storeEndpoints } from "./endpoints";
import { fetchJsonWithTimeout } from "./net";
import { TOP, type BookSource, type StoreBook, type StorePage } from "./types";

const CATEGORIES = [
  { id: TOP, label: "热门" },
  { id: "childrens-literature", label: "儿童文学" },
  { id: "science-fiction", label: "科幻" },
  { id: "detective-fiction", label: "侦探" },
  { id: "adventure", label: "冒险" },
  { id: "poetry", label: "诗歌" },
  { id: "history", label: "历史" },
  { id: "philosophy", label: "哲学" },
  { id: "romance", label: "爱情" },
  { id: "chinese", label: "中文译著" },
];

interface GutendexBook {
  id?: unknown;
  title?: unknown;
  authors?: { name?: unknown }[];
  languages?: unknown;
  download_count?: unknown;
  formats?: Record<string, unknown>;
}

const str = (v: unknown): string => (typeof v === "string" ? v : "");
const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);
const count = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 0);

/** A title loses a trailing parenthesised part (from the first "(") when it ends with ")". */
export function cleanGutenbergTitle(raw: string): string {
  const trimmed = raw.trim();
  const open = trimmed.indexOf("(");
  return (open >= 0 && trimmed.endsWith(")") ? trimmed.slice(0, open) : trimmed).trim();
}

export function mapGutendexBook(b: GutendexBook, site = storeEndpoints().gutenberg): StoreBook {
  const formats = b.formats && typeof b.formats === "object" ? b.formats : {};
  const epub = httpUrl(formats["application/epub+zip"]);
  const mobi = epub ? null : httpUrl(formats["application/x-mobipocket-ebook"]);
  const txtKey = Object.keys(formats).find((k) => k.startsWith("text/plain"));
  const num = typeof b.id === "number" || typeof b.id === "string" ? String(b.id) : "";
  const book: StoreBook = {
    id: "gutenberg:" + num,
    title: cleanGutenbergTitle(str(b.title)),
    authors: (Array.isArray(b.authors) ? b.authors : []).map((a) => str(a?.name).trim()).filter(Boolean),
    languages: strings(b.languages),
    downloads: count(b.download_count),
    cover: httpUrl(formats["image/jpeg"]),
    epub: epub ?? mobi,
    txt: txtKey ? httpUrl(formats[txtKey]) : null,
    readUrl: num ? joinBase(site, "/ebooks/" + encodeURIComponent(num)) : null,
    source: "gutenberg",
    sourceLabel: "古登堡",
  };
  if (mobi) book.epubIsMobi = true;
  return book;
}

/** Highest download count first; equal counts keep the answer's order. */
const byDownloads = (list: StoreBook[]) => [...list].sort((a, b) => b.downloads - a.downloads);

/** A `next` address is followed only on the configured Gutendex host. */
function sameHost(next: string | null | undefined, base: string): string | null {
  const url = httpUrl(next);
  return url && new URL(url).origin === new URL(base).origin ? url : null;
}

async function load(query: string, next: string | null | undefined, sorted: boolean): Promise<StorePage> {
  const base = storeEndpoints().gutendex;
  const url = sameHost(next, base) ?? joinBase(base, "/books/?" + query);
  const answer = (await fetchJsonWithTimeout(url)) as { results?: unknown; next?: unknown } | null;
  const results = Array.isArray(answer?.results) ? (answer.results as GutendexBook[]) : [];
  const books = results.filter((r) => r && typeof r === "object").map((r) => mapGutendexBook(r));
  return { books: sorted ? byDownloads(books) : books, next: httpUrl(answer?.next) };
}

export const gutenbergSource: BookSource = {
  id: "gutenberg",
  label: "古登堡计划",
  supportsDownload: true,
  categories: CATEGORIES,
  top: (next) => load("sort=download_count", next, true),
  search: (query, next) => load("search=" + encodeURIComponent(query), next, false),
  byCategory(categoryId, next) {
    if (categoryId === TOP) return gutenbergSource.top(next);
    if (categoryId === "chinese") return load("languages=zh&sort=download_count", next, true);
    return load("topic=" + encodeURIComponent(categoryId) + "&sort=download_count", next, true);
  },
};
