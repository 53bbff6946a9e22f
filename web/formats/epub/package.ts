// The package document of an EPUB (the OPF file): where it is, its manifest, spine, navigation files,
// cover and metadata. Elements are found by local name in any namespace, so EPUB 2 and 3 read alike.
import type { DocumentMeta } from "../types";

export const DEFAULT_PACKAGE_PATH = "OEBPS/content.opf";

export interface ManifestItem {
  id: string;
  href: string;
  mediaType: string;
  properties: string;
}

export interface EpubPackage {
  /** Item id → item, in document order. */
  manifest: Map<string, ManifestItem>;
  /** Hrefs of the spine's (X)HTML documents in reading order, non-linear ones included. */
  spine: string[];
  /** Href of the EPUB 3 navigation document, or "". */
  nav: string;
  /** Href of the EPUB 2 NCX file, or "". */
  ncx: string;
  /** Href of the cover picture the metadata names (meta name="cover"), or "". */
  cover: string;
  meta: DocumentMeta;
}

const DESCRIPTION_MAX = 600;
const OPF_NAMESPACES = new Set(["http://www.idpf.org/2007/opf", "http://openebook.org/namespaces/oeb-package/1.0/", ""]);

export const parseXml = (text: string): Document => new DOMParser().parseFromString(text, "application/xml");

const byName = (root: Document | Element, local: string): Element[] => Array.from(root.getElementsByTagNameNS("*", local));
const first = (root: Document | Element, local: string): Element | undefined => root.getElementsByTagNameNS("*", local)[0];
const textOf = (el: Element | undefined) => (el?.textContent ?? "").trim();
const words = (s: string) => s.split(/\s+/).filter(Boolean);

/** The package document's path from META-INF/container.xml's text: its first full-path="…", else the default. */
export function packagePath(containerXml: string): string {
  return /full-path="([^"]*)"/.exec(containerXml)?.[1] || DEFAULT_PACKAGE_PATH;
}

/** The folder of an archive path ("" for the root). */
export const folderOf = (path: string): string => path.slice(0, Math.max(0, path.lastIndexOf("/")));

export function readPackage(xml: string): EpubPackage {
  const doc = parseXml(xml);
  const manifest = new Map<string, ManifestItem>();
  for (const item of byName(doc, "item")) {
    const id = item.getAttribute("id") ?? "";
    if (manifest.has(id)) continue;
    manifest.set(id, {
      id,
      href: item.getAttribute("href") ?? "",
      mediaType: item.getAttribute("media-type") ?? "",
      properties: item.getAttribute("properties") ?? "",
    });
  }
  const items = [...manifest.values()];
  const spine: string[] = [];
  for (const ref of byName(doc, "itemref")) {
    const item = manifest.get(ref.getAttribute("idref") ?? "");
    if (item && item.mediaType.toLowerCase().includes("html")) spine.push(item.href);
  }
  const coverMeta = byName(doc, "meta").find((m) => m.getAttribute("name") === "cover");
  const coverId = coverMeta?.getAttribute("content") ?? "";
  return {
    manifest,
    spine,
    nav: items.find((i) => words(i.properties).includes("nav"))?.href ?? "",
    ncx: items.find((i) => i.mediaType.toLowerCase().includes("ncx"))?.href ?? "",
    cover: (coverMeta && manifest.get(coverId)?.href) || "",
    meta: {
      title: textOf(first(doc, "title")),
      author: textOf(first(doc, "creator")),
      publisher: textOf(first(doc, "publisher")),
      description: textOf(first(doc, "description")).replace(/\s+/g, " ").slice(0, DESCRIPTION_MAX),
      isbn: isbnOf(byName(doc, "identifier")),
    },
  };
}

/** The first identifier marked as an ISBN, or shaped like one; as written. */
function isbnOf(identifiers: Element[]): string {
  for (const el of identifiers) {
    const text = textOf(el);
    if (!text) continue;
    const scheme = Array.from(el.attributes).find((a) => a.localName === "scheme" && OPF_NAMESPACES.has(a.namespaceURI ?? ""));
    if (scheme?.value.toLowerCase() === "isbn") return text;
    const bare = text.replace(/[-\s]/g, "");
    if (/^97[89]\d{10}$/.test(bare) || /^\d{9}[\dXx]$/.test(bare)) return text;
  }
  return "";
}

/**
 * The cover picture's href for a thumbnail: the item the cover meta names (its name in any letter case),
 * else the item marked "cover-image", else a picture whose id or href says cover or 封面; "" when none.
 */
export function coverItemHref(xml: string): { href: string; mediaType: string } | null {
  const doc = parseXml(xml);
  const items = byName(doc, "item").map((i) => ({
    id: i.getAttribute("id") ?? "",
    href: i.getAttribute("href") ?? "",
    mediaType: i.getAttribute("media-type") ?? "",
    properties: i.getAttribute("properties") ?? "",
  }));
  const metaId = byName(doc, "meta").find((m) => (m.getAttribute("name") ?? "").toLowerCase() === "cover")?.getAttribute("content");
  const named = /cover|封面/i;
  const hit =
    (metaId != null && items.find((i) => i.id === metaId)) ||
    items.find((i) => words(i.properties).includes("cover-image")) ||
    items.find((i) => i.mediaType.toLowerCase().startsWith("image/") && (named.test(i.id) || named.test(i.href)));
  if (!hit || !hit.href) return null;
  return { href: hit.href, mediaType: items.find((i) => i.href === hit.href)?.mediaType ?? "" };
}
