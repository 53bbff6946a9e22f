// Open Library: records with covers and a page to read online; nothing to download.
import { httpUrl, joinBase, storeEndpoints } from "./endpoints";
import { fetchJsonWithTimeout } from "./net";
import { TOP, type BookSource, type StoreBook, type StorePage } from "./types";

const CATEGORIES = [
  { id: TOP, label: "热门" },
  { id: "chi", label: "中文书" },
  { id: "fiction", label: "小说" },
  { id: "poetry", label: "诗歌" },
  { id: "history", label: "历史" },
  { id: "philosophy", label: "哲学" },
  { id: "science", label: "科学" },
  { id: "classic", label: "经典" },
];

interface OpenLibraryDoc {
  key?: unknown;
  title?: unknown;
  author_name?: unknown;
  language?: unknown;
  ebook_count_i?: unknown;
  cover_i?: unknown;
  first_publish_year?: unknown;
  subject?: unknown;
}

const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);

export function mapOpenLibraryDoc(d: OpenLibraryDoc, index = 0): StoreBook {
  const ep = storeEndpoints();
  const key = typeof d.key === "string" && d.key.startsWith("/") ? d.key : null;
  const cover = typeof d.cover_i === "number" && Number.isFinite(d.cover_i) ? d.cover_i : null;
  const downloads = typeof d.ebook_count_i === "number" && d.ebook_count_i > 0 ? d.ebook_count_i : 0;
  const book: StoreBook = {
    id: "openlibrary:" + (key ?? "#" + index),
    title: typeof d.title === "string" && d.title.trim() ? d.title : "未知书名",
    authors: strings(d.author_name),
    languages: strings(d.language),
    downloads,
    cover: cover === null ? null : joinBase(ep.openLibraryCovers, "/b/id/" + cover + "-M.jpg"),
    epub: null,
    txt: null,
    readUrl: key ? httpUrl(joinBase(ep.openLibrary, key)) : null,
    source: "openlibrary",
    sourceLabel: "开放图书馆",
    subjects: strings(d.subject).slice(0, 4),
  };
  if (typeof d.first_publish_year === "number") book.year = d.first_publish_year;
  return book;
}

async function load(query: string): Promise<StorePage> {
  const url = joinBase(storeEndpoints().openLibrary, "/search.json?" + query);
  const answer = (await fetchJsonWithTimeout(url)) as { docs?: unknown } | null;
  const docs = Array.isArray(answer?.docs) ? (answer.docs as OpenLibraryDoc[]) : [];
  return { books: docs.filter((d) => d && typeof d === "object").map(mapOpenLibraryDoc), next: null };
}

export const openLibrarySource: BookSource = {
  id: "openlibrary",
  label: "开放图书馆",
  supportsDownload: false,
  categories: CATEGORIES,
  top: () => load("sort=editions&limit=24"),
  search: (query) => load("q=" + encodeURIComponent(query) + "&limit=24"),
  byCategory(categoryId, next) {
    if (categoryId === TOP) return openLibrarySource.top(next);
    if (categoryId === "chi") return load("language=chi&sort=editions&limit=24");
    return load("subject=" + encodeURIComponent(categoryId) + "&sort=editions&limit=24");
  },
};
