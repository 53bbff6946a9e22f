// Where an image of an HTML file on disk lives: its source resolved against the file's folder, refused
// when it climbs out of that folder. Percent-escapes stay as written.

/** The absolute path of `source` inside the folder of `basePath`, or null when it is not inside. */
export function resolveLocalPath(basePath: string, source: string): string | null {
  const src = source.split("#")[0].split("?")[0].trim();
  if (!src) return null;
  const cut = Math.max(basePath.lastIndexOf("/"), basePath.lastIndexOf("\\"));
  const folder = (cut < 0 ? "" : basePath.slice(0, cut)).replace(/\\/g, "/").replace(/\/+$/, "");
  if (!folder) return null;
  const rootGuard = /^[a-zA-Z]:/.test(folder) || folder.startsWith("/") ? 1 : 0;
  const segments = folder.split("/");
  for (const piece of src.split(/[/\\]+/)) {
    if (!piece || piece === ".") continue;
    if (piece === "..") {
      if (segments.length <= rootGuard) return null;
      segments.pop();
    } else segments.push(piece);
  }
  const path = segments.join("/");
  return path === folder || path.startsWith(folder + "/") ? path : null;
}
