// The import's look into a comic: its title and author from ComicInfo.xml, its page count, and a JPEG
// thumbnail of its cover. Never throws: anything unreadable leaves the fields empty.
import { imageThumbnail, loadImage } from "../images";
import { isZipHeader } from "../sniff";
import { readBytes } from "../txt/TxtBook";
import type { BookBytes, ImportProbe } from "../types";
import { openArchive } from "../zip";
import { comicMeta } from "./comicInfo";
import { readComicArchive } from "./ComicBook";

export async function probeComic(source: BookBytes): Promise<ImportProbe> {
  const probe: ImportProbe = { ok: true, reason: "", title: "", author: "", pageCount: 0, cover: "" };
  try {
    const bytes = await readBytes(source);
    if (!isZipHeader(bytes)) return probe;
    const archive = openArchive(bytes);
    const comic = readComicArchive(archive);
    const meta = comicMeta(comic.info);
    probe.title = meta.title;
    probe.author = meta.author;
    probe.pageCount = comic.pages.length;
    const page = comic.pages[comic.coverIndex];
    const data = page && archive.bytes(page.name);
    if (data) probe.cover = imageThumbnail(await loadImage(data, page.media));
  } catch {
    // an unreadable archive or cover: what was read so far stands
  }
  return probe;
}

/** The cover thumbnail alone (a JPEG data URL), or "". */
export async function comicCoverThumbnail(source: BookBytes): Promise<string> {
  return (await probeComic(source)).cover;
}
