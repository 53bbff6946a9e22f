// Opening a web page book as the app does: decoded pictures, and on the desktop the pictures beside a
// file imported by path read through the host.
import { bookCommands } from "../../host/books";
import { loadImage } from "../loadImage";
import { isZipHeader } from "../sniff";
import { readBytes, type BookBytes } from "../txt/TxtBook";
import { openArchive, normalizePath } from "../zip";
import { HtmlBook } from "./HtmlBook";

const readLocal = async (path: string) => new Uint8Array(await bookCommands().readBookBytes(path));

export async function openHtmlBook(file: BookBytes, encoding?: string, basePath?: string): Promise<HtmlBook> {
  const bytes = await readBytes(file);
  // an HTMLZ package: an unreadable archive fails with the archive reader's own message
  if (isZipHeader(bytes)) return HtmlBook.fromArchive(openArchive(bytes), { encoding, decodeImage: loadImage, resolve: normalizePath });
  return HtmlBook.load(bytes, { encoding, basePath, readLocal: basePath ? readLocal : undefined, decodeImage: loadImage });
}
