// ComicInfo.xml, the metadata file of comic archives: the fields the reader uses, the Page elements, the
// reading direction, and the book's title, tags and description made from them.
import { emptyMeta, type DocumentMeta } from "../types";

export interface ComicInfo {
  title?: string;
  series?: string;
  number?: string;
  volume?: string;
  author?: string;
  publisher?: string;
  summary?: string;
  genre?: string;
  tags?: string;
  readingDirection?: string;
  coverFile?: string;
  manga?: boolean;
}

export interface ComicPageInfo {
  /** 0-based index of the page among the images. */
  image: number;
  type?: string;
  bookmark?: string;
}

/** CDATA unwrapped; &lt; &gt; &quot; &apos; and character references decoded, &amp; last (so "&amp;lt;" stays "&lt;"). */
export function decodeXmlText(s: string): string {
  return s
    .replace(/<!\[CDATA\[([\s\S]*?)\]\]>/g, "$1")
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&#x([0-9a-f]+);/gi, (m, hex: string) => fromCodePoint(parseInt(hex, 16)) ?? m)
    .replace(/&#(\d+);/g, (m, dec: string) => fromCodePoint(parseInt(dec, 10)) ?? m)
    .replace(/&amp;/g, "&");
}

function fromCodePoint(cp: number): string | undefined {
  return Number.isInteger(cp) && cp >= 0 && cp <= 0x10ffff ? String.fromCodePoint(cp) : undefined;
}

/** The trimmed, decoded content of the first element of that name (any letter case), or undefined when empty. */
function field(xml: string, name: string): string | undefined {
  const m = new RegExp(`<${name}(?:\\s[^>]*)?>([\\s\\S]*?)</${name}\\s*>`, "i").exec(xml);
  const text = m ? decodeXmlText(m[1]).trim() : "";
  return text || undefined;
}

export function parseComicInfo(xml: string): ComicInfo {
  const writer = field(xml, "Writer");
  const author = writer
    ?.split(",")
    .map((s) => s.trim())
    .filter(Boolean)
    .join(", ");
  const manga = field(xml, "Manga");
  return {
    title: field(xml, "Title"),
    series: field(xml, "Series"),
    number: field(xml, "Number"),
    volume: field(xml, "Volume"),
    author: author || undefined,
    publisher: field(xml, "Publisher"),
    summary: field(xml, "Summary"),
    genre: field(xml, "Genre"),
    tags: field(xml, "Tags"),
    readingDirection: field(xml, "ReadingDirection"),
    coverFile: field(xml, "Cover"),
    manga: manga === undefined ? undefined : /^yes/i.test(manga),
  };
}

function attribute(attrs: string, name: string): string {
  const m = new RegExp(`\\b${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`, "i").exec(attrs);
  return m ? decodeXmlText(m[1] ?? m[2] ?? "") : "";
}

export function parseComicPages(xml: string): ComicPageInfo[] {
  const out: ComicPageInfo[] = [];
  for (const m of xml.matchAll(/<Page\b([^>]*?)\/?>/gi)) {
    const raw = attribute(m[1], "Image").trim();
    const image = raw === "" ? NaN : Number(raw);
    if (!Number.isFinite(image) || image < 0) continue;
    const page: ComicPageInfo = { image: Math.floor(image) };
    const type = attribute(m[1], "Type");
    const bookmark = attribute(m[1], "Bookmark");
    if (type) page.type = type;
    if (bookmark) page.bookmark = bookmark;
    out.push(page);
  }
  return out;
}

export function comicDirection(info: ComicInfo): "ltr" | "rtl" {
  const rd = (info.readingDirection ?? "").toLowerCase().replace(/[\s_-]/g, "");
  if (rd.includes("righttoleft") || rd === "rtl") return "rtl";
  if (rd.includes("lefttoright") || rd === "ltr") return "ltr";
  return info.manga ? "rtl" : "ltr";
}

const DESCRIPTION_MAX = 900;

function listItems(...lists: (string | undefined)[]): string[] {
  const seen = new Set<string>();
  for (const list of lists) for (const item of (list ?? "").split(",")) if (item.trim()) seen.add(item.trim());
  return [...seen];
}

/** "Series #N", the series alone, or "Title" with its volume ("第N卷" for a volume of digits); else "". */
export function comicTitle(info: ComicInfo): string {
  if (info.series) return info.number ? `${info.series} #${info.number}` : info.series;
  if (info.title) {
    if (!info.volume) return info.title;
    return `${info.title} ${/^\d+$/.test(info.volume) ? `第${info.volume}卷` : info.volume}`;
  }
  return "";
}

export function comicMeta(info: ComicInfo): DocumentMeta {
  return {
    ...emptyMeta(),
    title: comicTitle(info),
    author: info.author ?? "",
    publisher: info.publisher ?? "",
    description: (info.summary ?? "").trim().slice(0, DESCRIPTION_MAX),
    volume: info.volume ?? info.number,
    tags: listItems(info.genre, info.tags),
    direction: comicDirection(info),
  };
}
