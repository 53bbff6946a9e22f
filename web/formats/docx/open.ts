// Opening a Word document as the app does: the package through the shared archive reader, pictures decoded.
import { loadImage } from "../loadImage";
import { readBytes, type BookBytes } from "../txt/TxtBook";
import { openArchive, normalizePath, type Archive } from "../zip";
import { DOCX_MESSAGES, DocxBook } from "./DocxBook";

export async function openDocxBook(file: BookBytes): Promise<DocxBook> {
  let archive: Archive;
  try {
    archive = openArchive(await readBytes(file));
  } catch {
    throw new Error(DOCX_MESSAGES.notZip);
  }
  return DocxBook.fromEntries(archive, { decodeImage: loadImage, resolve: normalizePath });
}
