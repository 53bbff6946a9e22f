// MOBI and AZW3 books: the container's text goes through the HTML loader (without a folder, so only
// inline images could show); the EXTH metadata fills in the book's. The image records are not used here.
import type { FlowBook } from "../flow/FlowBook";
import { HtmlBook } from "../html/HtmlBook";
import type { DecodeImage } from "../loadImage";
import { readBytes, type BookBytes } from "../txt/TxtBook";
import { isMobiContainer } from "./container";
import { MOBI_MESSAGES as M, MobiError } from "./errors";
import { parseMobiBook } from "./parse";

export async function loadMobiBook(file: BookBytes, decodeImage: DecodeImage): Promise<FlowBook> {
  const bytes = await readBytes(file);
  if (!isMobiContainer(bytes.subarray(0, 1024))) throw new MobiError("not-mobi", M.notMobiFile);
  const { meta, text } = parseMobiBook(bytes);
  const body = text.trim();
  if (!body) throw new MobiError("corrupt", M.noText);
  const book = await HtmlBook.load(new TextEncoder().encode(body), { encoding: "utf-8", decodeImage });
  for (const key of ["title", "author", "publisher", "description"] as const) if (meta[key]) book.meta[key] = meta[key];
  if (!book.rawToc.length && meta.title) book.rawToc.push({ title: meta.title, blockIndex: 0, children: [] });
  return book;
}
