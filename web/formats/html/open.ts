// Opening a web page book as the app does: decoded pictures, and on the desktop the pictures beside a
// file imported by path read through the host.
import { bookCommands } from "../../host/books";
import { loadImage } from "../loadImage";
import { UnsupportedFormatError, formatNotReady } from "../messages";
import { readBytes, type BookBytes } from "../txt/TxtBook";
import { HtmlBook } from "./HtmlBook";

const readLocal = async (path: string) => new Uint8Array(await bookCommands().readBookBytes(path));

export async function openHtmlBook(file: BookBytes, encoding?: string, basePath?: string): Promise<HtmlBook> {
  const bytes = await readBytes(file);
  if (bytes[0] === 0x50 && bytes[1] === 0x4b) throw new UnsupportedFormatError("html", formatNotReady("htmlz"));
  return HtmlBook.load(bytes, { encoding, basePath, readLocal: basePath ? readLocal : undefined, decodeImage: loadImage });
}
