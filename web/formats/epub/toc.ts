// The table of contents of an EPUB: the EPUB 3 navigation document, else the EPUB 2 NCX file. Entries
// are read as {title, href}; the loader turns each href into a block index.

export interface NavEntry {
  title: string;
  href: string;
  children: NavEntry[];
}

const collapse = (s: string | null | undefined) => (s ?? "").replace(/\s+/g, " ").trim();
const childrenNamed = (el: Element, names: string[]) => Array.from(el.children).filter((c) => names.includes(c.localName.toLowerCase()));
const firstByName = (el: Element | Document, local: string): Element | undefined => el.getElementsByTagNameNS("*", local)[0];

/** The entries of an EPUB 3 navigation document (parsed): its toc nav, else its first nav, else the root. */
export function readNav(doc: Document): NavEntry[] {
  const navs = Array.from(doc.getElementsByTagNameNS("*", "nav"));
  const typeOf = (n: Element) =>
    n.getAttributeNS("http://www.idpf.org/2007/ops", "type") ?? n.getAttribute("epub:type") ?? "";
  const nav = navs.find((n) => typeOf(n).split(/\s+/).includes("toc")) ?? navs[0] ?? doc.documentElement;
  if (!nav) return [];
  const list = childrenNamed(nav, ["ol", "ul"])[0] ?? firstByName(nav, "ol");
  return list ? readNavList(list) : [];
}

/** The item's first element of that name outside its own sub-list (a heading span must not take a child's link). */
function labelOf(item: Element, local: string): Element | undefined {
  return Array.from(item.getElementsByTagNameNS("*", local)).find((el) => {
    for (let p = el.parentElement; p && p !== item; p = p.parentElement) if (p.localName === "ol" || p.localName === "ul") return false;
    return true;
  });
}

function readNavList(list: Element): NavEntry[] {
  const out: NavEntry[] = [];
  for (const item of childrenNamed(list, ["li", "div"])) {
    const label = labelOf(item, "a") ?? labelOf(item, "span");
    const title = collapse(label?.textContent);
    if (!label || !title) continue;
    const sub = childrenNamed(item, ["ol", "ul"])[0];
    out.push({ title, href: label.getAttribute("href") ?? "", children: sub ? readNavList(sub) : [] });
  }
  return out;
}

/** The entries of an EPUB 2 NCX file (parsed as XML): the navPoints of its navMap, nested. */
export function readNcx(doc: Document): NavEntry[] {
  const map = firstByName(doc, "navMap");
  return map ? readNavPoints(map) : [];
}

function readNavPoints(parent: Element): NavEntry[] {
  const out: NavEntry[] = [];
  for (const point of Array.from(parent.children).filter((c) => c.localName === "navPoint")) {
    const title = (firstByName(point, "text")?.textContent ?? "").trim();
    if (!title) continue;
    out.push({ title, href: firstByName(point, "content")?.getAttribute("src") ?? "", children: readNavPoints(point) });
  }
  return out;
}
