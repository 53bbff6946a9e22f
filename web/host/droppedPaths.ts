// Files dropped on the desktop window, as local paths. WebKitGTK no longer hands the page File objects
// for a drop from a file manager (`dataTransfer.files` stays empty); what the page gets is the drag's
// URI list, spelled out in its HTML flavour as links (the plain uri-list flavour reads back empty).
// The host has already made the dropped files readable to the book commands, so the shelf imports them
// by path, like files chosen in the import dialog. In a browser the files arrive as File objects and
// this finds nothing.
import { isDesktopRuntime } from "./bridge";

/** The local path a file: URI names, or null (other schemes, other hosts, malformed escapes). */
export function fileUriToPath(uri: string): string | null {
  let url: URL;
  try {
    url = new URL(uri.trim());
  } catch {
    return null;
  }
  if (url.protocol !== "file:" || (url.hostname !== "" && url.hostname !== "localhost")) return null;
  try {
    const path = decodeURIComponent(url.pathname);
    return path.startsWith("/") && !path.includes("\0") ? path : null;
  } catch {
    return null;
  }
}

/** The file: URIs of a drag's data: the uri-list lines, else the links (and link texts) of its HTML. */
export function droppedFileUris(uriList: string, html: string): string[] {
  const listed = uriList.split(/\r?\n/).map((l) => l.trim()).filter((l) => l && !l.startsWith("#"));
  if (listed.length) return listed;
  if (!html) return [];
  const doc = new DOMParser().parseFromString(html, "text/html");
  const found: string[] = [];
  for (const a of doc.querySelectorAll("a")) {
    for (const v of [a.getAttribute("href") ?? "", a.textContent ?? ""]) {
      const t = v.trim();
      if (t.startsWith("file:") && !found.includes(t)) found.push(t);
    }
  }
  return found;
}

/** Whether a drag may carry files: "Files" in a browser, a URI list in the desktop window. */
export function dragMayCarryFiles(types: readonly string[]): boolean {
  return types.includes("Files") || (isDesktopRuntime() && types.includes("text/uri-list"));
}

/** The local paths of the files dropped on the desktop window (none in a browser). */
export function droppedFilePaths(data: Pick<DataTransfer, "getData" | "types"> | null | undefined): string[] {
  if (!data || !isDesktopRuntime()) return [];
  const types = Array.from(data.types);
  const read = (type: string) => (types.includes(type) ? data.getData(type) : "");
  const paths = droppedFileUris(read("text/uri-list"), read("text/html")).map(fileUriToPath);
  return [...new Set(paths.filter((p): p is string => p !== null))];
}
