// The import's look into an EPUB: title and author from the package document, and a JPEG thumbnail of
// its cover picture. Never throws: anything unreadable leaves the fields empty.
import { imageThumbnail, loadImage } from "../images";
import { imageTypeFromName } from "../imageBytes";
import { isZipHeader } from "../sniff";
import { readBytes } from "../txt/TxtBook";
import type { BookBytes, ImportProbe } from "../types";
import { normalizePath, openArchive } from "../zip";
import { coverItemHref, folderOf, packagePath, readPackage } from "./package";

export async function probeEpub(source: BookBytes): Promise<ImportProbe> {
  const probe: ImportProbe = { ok: true, reason: "", title: "", author: "", pageCount: 0, cover: "" };
  try {
    const bytes = await readBytes(source);
    if (!isZipHeader(bytes)) return probe;
    const archive = openArchive(bytes);
    const opfPath = packagePath(archive.text("META-INF/container.xml"));
    const opf = archive.text(opfPath);
    if (!opf.trim()) return probe;
    const { meta } = readPackage(opf);
    probe.title = meta.title;
    probe.author = meta.author;
    const cover = coverItemHref(opf);
    if (!cover) return probe;
    const name = normalizePath(folderOf(opfPath), cover.href);
    const data = archive.bytes(name);
    const media = cover.mediaType || imageTypeFromName(name);
    if (data && data.length && media !== "application/octet-stream") probe.cover = imageThumbnail(await loadImage(data, media));
  } catch {
    // an unreadable archive, package or cover: what was read so far stands
  }
  return probe;
}

/** The cover thumbnail alone (a JPEG data URL), or "". */
export async function epubCoverThumbnail(source: BookBytes): Promise<string> {
  return (await probeEpub(source)).cover;
}
